// A small Windows program that the Wine tests run to reach parts of the
// drive layer that mirvel-cli cannot reach from its command line.
//
//   platform         print whether the platform is of the Windows 9x family,
//                    and the pointer size
//   win9x            open drive A: on the Windows 9x backend, try a read, a
//                    write and a reset of sector 0, and print the results
//   show-error CODE  show the drive's report of the last-error code as a
//                    job's failure is shown where no window owns it
//   message CODE     print the system's own text for CODE on one line
//   drives           print the drive list, one "NAME<tab>DESCRIPTION<tab>PATH"
//                    line per drive
//
// Built twice: as a console program and as a windowed one.

#include "disk/drive.h"
#include "disk/drive_list.h"
#include "disk/drive_option.h"
#include "disk/last_error_win32.h"
#include "disk/platform_backends.h"
#include "jobs/job_context.h"
#include "platform/ownerless_message.h"

#include <windows.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {
int Usage()
{
    std::fprintf(stderr, "usage: mirvel-win-probe platform | win9x | show-error CODE | message CODE | drives\n");
    return 2;
}

int PrintPlatform()
{
    std::printf("platform win9x=%d bits=%d\n", IsWin9xPlatform() ? 1 : 0,
                static_cast<int>(sizeof(void*) * 8));
    return 0;
}

int TryWin9xBackend()
{
    Drive drive(DriveName{"A:", [] { return OpenWin9xBackend("A:"); }});
    std::uint8_t buffer[512];
    std::memset(buffer, 0xA5, sizeof buffer);
    const int readResult = drive.ReadSector(buffer, 0);
    const bool untouched =
        std::all_of(buffer, buffer + sizeof buffer, [](std::uint8_t b) { return b == 0xA5; });
    // A written sector may wait for the rest of its track; the flush sends it.
    const int writeResult = drive.WriteSector(buffer, 0) != 0 || drive.Flush() != 0 ? 1 : 0;
    drive.ResetDrive();
    std::printf("win9x read=%d write=%d buffer=%s\n", readResult, writeResult,
                untouched ? "untouched" : "changed");
    return 0;
}

int ShowErrorFor(DWORD code)
{
    const std::string text = DriveErrorText(code, DefaultDrivePath());
    if (!text.empty())
        ShowPlatformOwnerlessMessage(text, kSystemErrorCaption);
    std::printf("show-error returned\n");
    return 0;
}

int PrintMessageFor(DWORD code)
{
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return 1;
    std::string line(text);
    LocalFree(text);
    line.erase(std::remove_if(line.begin(), line.end(), [](char c) { return c == '\r' || c == '\n'; }),
               line.end());
    std::printf("%s\n", line.c_str());
    return 0;
}

int PrintDrives()
{
    for (const DriveEntry& drive : ListFloppyDrives())
        std::printf("%s\t%s\t%s\n", DriveDisplayName(drive.path).c_str(), drive.description.c_str(),
                    drive.path.c_str());
    return 0;
}
}  // namespace

int main(int argc, char** argv)
{
    const std::string command = argc > 1 ? argv[1] : "";
    if (argc == 2 && command == "platform")
        return PrintPlatform();
    if (argc == 2 && command == "win9x")
        return TryWin9xBackend();
    if (argc == 2 && command == "drives")
        return PrintDrives();
    if (argc == 3 && (command == "show-error" || command == "message")) {
        const DWORD code = static_cast<DWORD>(std::strtoul(argv[2], nullptr, 0));
        return command == "show-error" ? ShowErrorFor(code) : PrintMessageFor(code);
    }
    return Usage();
}
