/*
 * Starts the Windows program. It accepts only forms of --drive on the command line, and anything
 * else shows usage and exits with 2. It then sets the drive, registers the common control classes
 * when g_bWin9x is zero, and runs the main dialog modally.
 */
#include "app/win32/diskimage_app.h"

#include "app/win32/diskimage_dlg.h"
#include "disk/sector_layer.h"

#include <windows.h>
#include <commctrl.h>

#include <string>

namespace {
constexpr int kExitUsage = 2;

// The --drive value, empty when none; false for anything else on the line.
bool ParseArguments(int argc, char** argv, std::string& drive)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A --drive with no value after it, or an empty --drive=, falls through to the usage
        // error. A repeated option keeps its last value.
        if (argument == "--drive" && i + 1 < argc)
            drive = argv[++i];
        else if (argument.rfind("--drive=", 0) == 0 && argument.size() > 8)
            drive = argument.substr(8);
        else
            return false;
    }
    return true;
}
}  // namespace

int CDiskImageApp::InitInstance(int argc, char** argv)
{
    std::string drive;
    if (!ParseArguments(argc, argv, drive)) {
        MessageBoxA(nullptr,
                    "Usage: Mirvel [--drive DRIVE]\n\nDRIVE is a drive letter such as B:, a "
                    "volume such as \\\\.\\B:, or a 1,474,560-byte file standing in for a drive "
                    "(default: MIRVEL_DRIVE, else A:).",
                    "Mirvel", MB_OK | MB_ICONINFORMATION);
        return kExitUsage;
    }
    SetDrivePath(ResolveDrivePath(drive));

    DetectPlatform();
    if (g_bWin9x == 0) {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof controls;
        // Asks for the classes the dialog's controls use, including the progress bar.
        controls.dwICC = ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES;
        InitCommonControlsEx(&controls);
    }
    CDiskImageDlg dialog;
    dialog.DoModal();
    return 0;
}
