/*
 * Windows side of the same helpers: CreateFileA with CREATE_NEW makes the file exclusively, its
 * handle becomes a C runtime descriptor and then a stdio stream, and MoveFileExA replaces the
 * target. No permission bits are copied, and system codes become text without a closing full stop.
 */
#include "image/output_file.h"

#include "platform/system_text_win32.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <io.h>
#include <windows.h>

namespace {
// The system's text without its closing full stop, as the messages add
// their own; the code itself when the system has no text.
std::string SystemText(DWORD code)
{
    std::string message = SystemErrorText(code);
    while (!message.empty() && message.back() == '.')
        message.pop_back();
    return message.empty() ? "error " + std::to_string(code) : message;
}
}  // namespace

std::FILE* CreateExclusiveFile(const std::string& path, bool& exists, std::string& error)
{
    HANDLE handle = CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) {
        const DWORD code = GetLastError();
        // Both codes are taken as the name being in use, so either sets exists.
        exists = code == ERROR_FILE_EXISTS || code == ERROR_ALREADY_EXISTS;
        error = SystemText(code);
        return nullptr;
    }
    exists = false;
    // If this fails the handle is not taken over, so it is closed here and the file just made is
    // deleted.
    const int fd = _open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY | _O_WRONLY);
    if (fd < 0) {
        CloseHandle(handle);
        DeleteFileA(path.c_str());
        error = "cannot open the new file";
        return nullptr;
    }
    std::FILE* stream = _fdopen(fd, "wb");
    if (stream == nullptr) {
        _close(fd);
        DeleteFileA(path.c_str());
        error = std::strerror(errno);
    }
    return stream;
}

// Windows files have no permission bits to carry over.
void CopyPermissionBits(const std::string&, std::FILE*) {}

bool SyncToMedium(std::FILE* stream)
{
    return _commit(_fileno(stream)) == 0;
}

bool ReplaceByRename(const std::string& from, const std::string& to, std::string& error)
{
    // MOVEFILE_WRITE_THROUGH makes the call return only once the move has reached the disk.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return true;
    error = to + ": " + SystemText(GetLastError());
    return false;
}

std::string LastFileErrorText()
{
    return std::strerror(errno != 0 ? errno : EIO);
}
