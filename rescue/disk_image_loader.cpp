#include "rescue/disk_image_loader.h"

#include "disk/disk_format.h"
#include "image/disk_unpacker.h"
#include "image/image_check.h"
#include "image/temp_image.h"
#include "platform/utf8_path.h"
#include "rescue/rescue_image_file.h"

#include <cstdio>
#include <filesystem>

namespace {
bool UnpackToMemory(const std::string& path, const ImageCheck& check,
                    std::vector<std::uint8_t>& bytes, std::string& error)
{
    CJobTempDir workDir;
    std::string reason;
    if (!workDir.Create(reason)) {
        error = "cannot unpack " + path + ": " + reason;
        return false;
    }
    const std::string rawPath = workDir.FilePath(kTemporaryRawImageName);
    std::FILE* raw = std::fopen(rawPath.c_str(), "wb");
    if (raw == nullptr) {
        error = "cannot unpack " + path + ": cannot create " + rawPath;
        return false;
    }
    std::string unpackReason;
    const UnpackStatus status = UnpackDisk(path, check.streamOffset, raw, unpackReason);
    const bool closed = std::fclose(raw) == 0;
    if (status != UnpackStatus::Unpacked || !closed) {
        error = status == UnpackStatus::Corrupt ? path + " is damaged: it cannot be unpacked"
                                                : "cannot unpack " + path + ": " + unpackReason;
        return false;
    }
    std::error_code failure;
    const auto size = std::filesystem::file_size(Utf8Path(rawPath), failure);
    if (failure || FormatOfSize(static_cast<long long>(size)) == nullptr) {
        error = path + " holds " + std::to_string(size) + " bytes, which is no disk";
        return false;
    }
    return ReadFileOfSize(rawPath, static_cast<long long>(size), bytes, error);
}
}  // namespace

bool LoadDiskImage(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& error)
{
    std::string reason;
    const ImageCheck check = CheckImageContent(path, reason);
    if (check.kind == ImageKind::CannotOpen) {
        error = "cannot open " + reason;
        return false;
    }
    if (IsPackedImage(check.kind))
        return UnpackToMemory(path, check, bytes, error);
    std::error_code failure;
    const auto size = std::filesystem::file_size(Utf8Path(path), failure);
    if (failure || FormatOfSize(static_cast<long long>(size)) == nullptr) {
        error = path + " is " + std::to_string(size) + " bytes long, which is no disk's size";
        return false;
    }
    return ReadFileOfSize(path, static_cast<long long>(size), bytes, error);
}
