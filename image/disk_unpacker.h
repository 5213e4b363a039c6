// Unpacking the disk out of a packed image: the bzip2 stream of a compressed
// image, of a self-extracting program or of a plain bzip2 file.  Where the
// stream begins is told by image/image_check.h or image/embedded_image.h.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

// The most an unpacking writes: the largest disk (2.88 MB) and one sector
// more, so that an image longer than any disk still unpacks to a size no
// format has and is told apart from a 2.88 MB disk.
long long UnpackLimit();

enum class UnpackStatus {
    Unpacked,           // the whole content was written
    UnpackedFirstDisk,  // the content is longer than UnpackLimit(): that much was written
    Corrupt,            // the stream is damaged, cut short or not bzip2
    ImageUnreadable,    // reading the image file failed
    TargetUnwritable,   // writing the unpacked disk failed (a full directory, say)
};

// Unpacks the bzip2 stream that starts at streamOffset in the file at path
// onto the open stream `target`, which stays open and belongs to the caller.
// Never writes more than UnpackLimit() bytes, however much the stream
// holds.  On ImageUnreadable, reason holds the system's text naming the
// image; on TargetUnwritable, the system's text alone.
UnpackStatus UnpackDisk(const std::string& path, std::int32_t streamOffset, std::FILE* target,
                        std::string& reason);
