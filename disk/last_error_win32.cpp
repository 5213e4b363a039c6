// The system error report on Windows: the system's own text for the calling
// thread's last-error code, from FormatMessageA, followed for the errors a
// person meets at the drive by what to do about them.

#include "disk/drive_in_use.h"
#include "disk/ownerless_message.h"
#include "disk/sector_layer.h"
#include "platform/system_text_win32.h"

#include <string>
#include <windows.h>

namespace {
// What a person can do about an error of the drive; empty for other errors.
std::string AdviceFor(DWORD code)
{
    switch (code) {
    case ERROR_ACCESS_DENIED:
        return "Reading or writing a whole disk may need administrator rights: start the program "
               "with \"Run as administrator\".";
    // The drive is opened without sharing, so a second job on it (another
    // Mirvel, say) meets a sharing violation, and so does a program that
    // has files open on the disk.
    case ERROR_SHARING_VIOLATION:
    case ERROR_LOCK_VIOLATION:
        return DriveInUseText(DrivePath()) +
               "\nA program with files open on the disk holds it too: close them and try again.";
    case ERROR_NOT_READY:
        return "There is no disk in the drive: insert one and try again.";
    case ERROR_WRITE_PROTECT:
        return "The disk is write-protected: slide its write-protect tab to close the hole, or "
               "use another disk.";
    default:
        return {};
    }
}
}  // namespace

std::string LastErrorText()
{
    const DWORD code = GetLastError();
    std::string message = SystemErrorText(code);
    if (message.empty())
        return {};
    const std::string advice = AdviceFor(code);
    if (!advice.empty())
        message += "\n" + advice;
    return message;
}

void ShowLastError()
{
    const std::string message = LastErrorText();
    if (!message.empty())
        ShowOwnerlessMessage(message, kSystemErrorCaption);
}
