// Any bytes as the image file of a write: the check and unpacking that run
// before the first sector is written, as a user (or an attacker) would hand
// a file to mirvel-cli write.  Besides the sanitizers' findings, the
// properties below end the run.

#include "tests/support/standard_disk.h"
#include "image/temp_image.h"
#include "jobs/write_preparation.h"
#include "tests/fuzz/fuzz_support.h"

#include <filesystem>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string image = WriteScratchFile("image", data, size);
    SilentContext context;
    context.m_bRunning = 1;
    {
        std::string path = image;
        std::string failure;
        CJobTempDir workDir;
        const int result = PrepareImageForWrite(context, path, workDir, failure);
        if (result < kImageUnpackFailed || result > kImageNoWorkSpace)
            PropertyFailed("the check gave a result outside its table");
        if (result == kImageUnpacked) {
            std::error_code error;
            if (path == image || !std::filesystem::is_regular_file(path, error))
                PropertyFailed("an unpacked image is not where the check said");
            if (std::filesystem::file_size(path, error) >
                static_cast<std::uintmax_t>(kBytesPerDisk))
                PropertyFailed("more than one disk was unpacked");
        } else if (path != image) {
            PropertyFailed("the image path changed although nothing was unpacked");
        }
    }
    if (HasFilesBesides("image"))
        PropertyFailed("the job's temporary files outlived it");
    return 0;
}
