/*
 * Opens or creates the catalogue with append-only write access and with read access, so that the
 * last byte can be checked. It picks the prefix from the size and that byte, as the POSIX file
 * does. The row goes out in one WriteFile call followed by a flush.
 */
#include "series/catalogue_file.h"

#include "platform/system_text_win32.h"
#include "platform/utf8_path.h"

#include <windows.h>

namespace {
std::string Failure(const std::string& path)
{
    return path + ": " + SystemErrorText(GetLastError());
}

// The file's last byte is a line end, or the file is empty.
bool EndsWithLine(HANDLE file, LONGLONG size)
{
    if (size == 0)
        return true;
    OVERLAPPED at = {};
    // The offset of the last byte is split into two 32-bit halves: a 5-byte file is read at Offset
    // 4, OffsetHigh 0.
    at.Offset = static_cast<DWORD>((size - 1) & 0xffffffff);
    at.OffsetHigh = static_cast<DWORD>((size - 1) >> 32);
    char last = '\n';
    DWORD read = 0;
    // A failed or short read counts as a line end, so no CRLF is added.
    return ReadFile(file, &last, 1, &read, &at) == 0 || read != 1 || last == '\n';
}
}  // namespace

bool AppendCatalogueLine(const std::string& path, const std::string& header, const std::string& line,
                         std::string& error)
{
    const HANDLE file = CreateFileW(Utf8Path(path).c_str(), GENERIC_READ | FILE_APPEND_DATA,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_ALWAYS,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) {
        error = Failure(path);
        return false;
    }
    LARGE_INTEGER size = {};
    GetFileSizeEx(file, &size);
    std::string text = line;
    if (size.QuadPart == 0)
        text = header + line;
    else if (!EndsWithLine(file, size.QuadPart))
        text = "\r\n" + line;
    DWORD written = 0;
    const bool whole = WriteFile(file, text.data(), static_cast<DWORD>(text.size()), &written, nullptr) != 0 &&
                       written == text.size() && FlushFileBuffers(file) != 0;
    // Failure reads GetLastError before CloseHandle runs, so the close cannot replace the reason.
    if (!whole)
        error = Failure(path);
    CloseHandle(file);
    return whole;
}
