// The compressed image: a raw floppy image compressed with libbzip2 into one
// stream (block size 900k, work factor 30), followed by the three bytes
// "CIM".  What an image is, is told by its content (image/image_check.h);
// a packed one is unpacked by image/disk_unpacker.h.
#pragma once

#include <string>

// Makes the compressed image of the complete raw image at rawPath at path,
// where it replaces what was there only once it is complete.  Returns
// false, with a sentence naming the file in failure, when it cannot; a file
// at path then keeps its content and no working file is left.
bool MakeCompressedImage(const std::string& rawPath, const std::string& path, std::string& failure);
