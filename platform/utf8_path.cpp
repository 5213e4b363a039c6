/*
 * Copies bytes through std::u8string, which std::filesystem::path always reads and writes as
 * UTF-8.
 */
#include "platform/utf8_path.h"

std::filesystem::path Utf8Path(const std::string& utf8)
{
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

std::string Utf8String(const std::filesystem::path& path)
{
    const std::u8string utf8 = path.u8string();
    return std::string(utf8.begin(), utf8.end());
}
