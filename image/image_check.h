// Telling what an image file holds from its content, and unpacking the disk
// out of a compressed one.  Every front end's write (the command line, the
// stub of a self-extracting image, the dialog) goes through these, by way of
// PrepareImageForWrite.  They need no job context, so they can be run on any
// file on their own.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

enum class ImageKind {
    CannotOpen,      // the file cannot be opened or measured
    Compressed,      // ends in "CIM": a bzip2 stream, then the trailer
    SelfExtracting,  // a self-extracting program: a compressed image inside
    PlainBzip2,      // a bzip2 stream without the trailer (bzip2 -9 made it)
    Raw,             // none of these, and at least a disk long
    TooShort,        // none of these, and shorter than a disk
};

struct ImageCheck {
    ImageKind kind = ImageKind::CannotOpen;
    std::int32_t streamOffset = 0;  // where the bzip2 stream begins, for the packed kinds
    std::string reason;             // why the file cannot be opened, for CannotOpen
};

// Tells what the file at path holds, in this order: a "CIM" trailer, the
// trailer of a self-extracting program, the start of a bzip2 stream, else
// its length.  Reads only the file's first and last bytes.
ImageCheck CheckImageContent(const std::string& path);

// True for the kinds that hold a compressed disk to unpack.
bool IsPackedImage(ImageKind kind);

enum class UnpackStatus {
    Unpacked,           // the whole content was written
    UnpackedFirstDisk,  // the content is longer than a disk: its first disk was written
    Corrupt,            // the stream is damaged, cut short or not bzip2
    ImageUnreadable,    // reading the image file failed
    TargetUnwritable,   // writing the unpacked disk failed (a full directory, say)
};

// The warning shown when an image holds more than a disk.
inline constexpr const char* kLongerThanADiskText =
    "The image holds more than one disk: only its first 2880 sectors (1,474,560 bytes) are used.";
inline constexpr const char* kWarningCaption = "Warning";

struct UnpackOutcome {
    UnpackStatus status = UnpackStatus::Corrupt;
    std::string reason;  // the system's text, for ImageUnreadable and TargetUnwritable
};

// Unpacks the packed image that `check` found in the file at path onto the
// open stream `target`, which stays open and belongs to the caller.  Never
// writes more than one disk (1,474,560 bytes), however much the stream holds.
UnpackOutcome UnpackImage(const std::string& path, const ImageCheck& check, std::FILE* target);
