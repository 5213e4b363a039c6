// Paths are UTF-8 strings inside the program.  std::filesystem::path takes a
// std::string in the C library's narrow encoding, which on Windows is not
// UTF-8 (each byte becomes a character of its own there), so every path that
// meets std::filesystem goes through these two.
#pragma once

#include <filesystem>
#include <string>

std::filesystem::path Utf8Path(const std::string& utf8);
std::string Utf8String(const std::filesystem::path& path);

// The bytes of the longest classic Windows path (MAX_PATH UTF-16 units) in
// UTF-8, where one unit takes up to three bytes; the buffers of the A calls
// that answer paths are this large.
inline constexpr unsigned long kUtf8MaxPathBytes = 260 * 3;
