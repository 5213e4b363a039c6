#include "disk/last_error_win32.h"

#include "disk/drive_in_use.h"
#include "platform/system_text_win32.h"

#include <string>
#include <windows.h>

namespace {
// What a person can do about an error of the drive; empty for other errors.
std::string AdviceFor(DWORD code, const std::string& drivePath)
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
        return DriveInUseText(drivePath) +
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

std::string DriveErrorText(DWORD code, const std::string& drivePath)
{
    std::string message = SystemErrorText(code);
    if (message.empty())
        return {};
    const std::string advice = AdviceFor(code, drivePath);
    if (!advice.empty())
        message += "\n" + advice;
    return message;
}
