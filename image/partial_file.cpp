#include "image/partial_file.h"

#include <filesystem>

void RemovePartialFile(const std::string& path)
{
    std::error_code error;
    // symlink_status keeps a link itself from counting as a regular file.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(path, error)))
        std::filesystem::remove(path, error);
}
