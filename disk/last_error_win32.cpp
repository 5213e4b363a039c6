// The system error report on Windows: the system's own text for the calling
// thread's last-error code, from FormatMessageA.

#include "disk/drive_in_use.h"
#include "disk/ownerless_message.h"
#include "disk/sector_layer.h"

#include <string>
#include <windows.h>

namespace {
// The system's texts end in a line break, which a message box does not show
// and a console line must not repeat.
std::string WithoutTrailingLineBreaks(const char* text)
{
    std::string trimmed(text);
    while (!trimmed.empty() &&
           (trimmed.back() == '\r' || trimmed.back() == '\n' || trimmed.back() == ' '))
        trimmed.pop_back();
    return trimmed;
}
}  // namespace

std::string LastErrorText()
{
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return {};
    std::string message = WithoutTrailingLineBreaks(text);
    LocalFree(text);
    // The drive is opened without sharing, so a second job on it (another
    // Mirvel, say) meets a sharing violation: name the drive and the way out.
    if (code == ERROR_SHARING_VIOLATION || code == ERROR_LOCK_VIOLATION)
        message += "\n" + DriveInUseText(DrivePath());
    return message;
}

void ShowLastError()
{
    const std::string message = LastErrorText();
    if (!message.empty())
        ShowOwnerlessMessage(message, kSystemErrorCaption);
}
