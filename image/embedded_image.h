// Finding the compressed image inside a self-extracting image, from the
// offset trailer at its end (layout in image/self_extractor.h).
#pragma once

#include <cstdint>
#include <string>

// The compressed image occupies [offset, offset + length) of the program
// file: its bzip2 stream first, its "CIM" trailer last.
struct EmbeddedImage {
    std::int32_t offset = 0;
    std::int32_t length = 0;
};

// Reads the offset trailer of the file at programPath and checks that it
// leads to a compressed image: a bzip2 stream start at the offset, "CIM"
// right before the trailer, and the filler byte equal to the one before it.
// Returns false, with a reason in error, when the file carries no image.
bool LocateEmbeddedImage(const std::string& programPath, EmbeddedImage& image, std::string& error);

// Unpacks the compressed image inside the program into rawPath, which it
// replaces only once the image is complete; at most one disk is written,
// and `longerThanADisk` tells when the image held more.  Returns false, with
// a reason, when that fails; a file at rawPath then stays as it was.
bool ExtractEmbeddedImage(const std::string& programPath, const EmbeddedImage& image,
                          const std::string& rawPath, bool& longerThanADisk, std::string& error);
