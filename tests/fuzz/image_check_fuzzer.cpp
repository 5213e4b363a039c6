// Any bytes as the image file of a write: the check and unpacking that run
// before the first sector is written, as a user (or an attacker) would hand
// a file to mirvel-cli write.  Besides the sanitizers' findings, the
// properties below end the run.

#include "image/compressed_image.h"
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string image = WriteScratchFile("image", data, size);
    SilentContext context;
    context.m_bRunning = 1;
    std::string path = image;
    const int result = PrepareImageForWrite(context, path);
    if (result < kImageUnpackFailed || result > kImageRaw)
        PropertyFailed("the check gave a result outside its table");
    if (result == kImageUnpacked) {
        if (path == image || !std::filesystem::is_regular_file(path))
            PropertyFailed("an unpacked image is not where the check said");
        std::remove(path.c_str());
    } else if (path != image) {
        PropertyFailed("the image path changed although nothing was unpacked");
    }
    return 0;
}
