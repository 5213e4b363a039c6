// Any bytes as a self-extracting image: the stub's search for the disk
// image inside its own file, and the unpacking of what it found, as
// `disk.exe --extract` runs them.  Besides the sanitizers' findings, the
// properties below end the run.

#include "tests/support/standard_disk.h"
#include "image/embedded_image.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <filesystem>

namespace {
constexpr std::size_t kOffsetTrailerSize = 4;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string program = WriteScratchFile("disk.exe", data, size);
    const std::string raw = ScratchDirectory() + "/extracted.img";
    EmbeddedImage image;
    std::string error;
    if (!LocateEmbeddedImage(program, image, error))
        return 0;
    if (image.offset < 1 || image.length < 0 ||
        static_cast<std::size_t>(image.offset) + static_cast<std::size_t>(image.length) +
                kOffsetTrailerSize !=
            size)
        PropertyFailed("the image found does not end where the offset trailer begins");
    bool longerThanADisk = false;
    const bool extracted = ExtractEmbeddedImage(program, image, raw, longerThanADisk, error);
    std::error_code ignored;
    if (extracted != std::filesystem::exists(raw, ignored))
        PropertyFailed("an extraction's outcome and the file it left disagree");
    if (extracted && std::filesystem::file_size(raw, ignored) >
                         static_cast<std::uintmax_t>(kBytesPerDisk))
        PropertyFailed("more than one disk was extracted");
    std::remove(raw.c_str());
    if (HasFilesBesides("disk.exe"))
        PropertyFailed("a working file of the extraction was left behind");
    return 0;
}
