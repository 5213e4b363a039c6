// Telling what an image file holds from its content.  Every front end's
// write (the command line, the stub of a self-extracting image, the dialog)
// asks this before a disk is written; it needs nothing but the file.
#pragma once

#include <cstdint>
#include <string>

enum class ImageKind {
    CannotOpen,      // the file cannot be opened or measured
    Compressed,      // ends in "CIM": a bzip2 stream, then the trailer
    SelfExtracting,  // a self-extracting program: a compressed image inside
    PlainBzip2,      // a bzip2 stream without the trailer (bzip2 -9 made it)
    Raw,             // none of these, and at least as long as the smallest disk (160 KB)
    TooShort,        // none of these, and shorter than any disk
};

struct ImageCheck {
    ImageKind kind = ImageKind::CannotOpen;
    std::int32_t streamOffset = 0;  // where the bzip2 stream begins, for the packed kinds
};

// Tells what the file at path holds, in this order: a "CIM" trailer, the
// trailer of a self-extracting program, the start of a bzip2 stream, else
// its length.  Reads only the file's first and last bytes.  On CannotOpen,
// reason holds the system's text naming the file.
ImageCheck CheckImageContent(const std::string& path, std::string& reason);

// True for the kinds that hold a compressed disk to unpack
// (image/disk_unpacker.h unpacks it).
bool IsPackedImage(ImageKind kind);
