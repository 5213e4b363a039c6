/*
 * Turns the command line into the drive to work on, then runs the main dialog modally until it
 * closes. Anything SplitDriveOptions rejects or leaves over brings up the usage box and exit
 * status 2. The drive comes from ResolveDrivePath, with the remembered drive as its fallback. The
 * common controls are set up except on Win9x, and COM is held for the dialog's whole life.
 */
#include "win32/diskimage_app.h"

#include "win32/diskimage_dlg.h"
#include "win32/dialog_settings.h"
#include "disk/drive_option.h"
#include "disk/drive_name.h"

#include <windows.h>
#include <commctrl.h>
#include <objbase.h>

#include <string>
#include <vector>

namespace {
constexpr int kExitUsage = 2;

std::vector<std::string> ArgumentsAfterProgramName(int argc, char** argv)
{
    // With argc 0 or 1 there is nothing after the program name, and argv + 1 would lie past argv +
    // argc.
    return argc > 1 ? std::vector<std::string>(argv + 1, argv + argc) : std::vector<std::string>();
}
}  // namespace

int CDiskImageApp::InitInstance(int argc, char** argv)
{
    const DriveOptionSplit arguments =
        SplitDriveOptions(ArgumentsAfterProgramName(argc, argv));
    if (!arguments.ok || !arguments.others.empty()) {
        MessageBoxA(nullptr,
                    "Usage: Mirvel [--drive DRIVE]\n\nDRIVE is a drive letter such as B:, a "
                    "volume such as \\\\.\\B:, or a file of a known disk size standing in for a drive "
                    "(default: MIRVEL_DRIVE, else the drive last chosen in the dialog, else A:).",
                    "Mirvel", MB_OK | MB_ICONINFORMATION);
        return kExitUsage;
    }
    const DriveName drive = DriveAtPath(ResolveDrivePath(arguments.drive, RememberedDrivePath()));
    if (!IsWin9xPlatform()) {
        INITCOMMONCONTROLSEX controls{};
        controls.dwSize = sizeof controls;
        controls.dwICC = ICC_WIN95_CLASSES | ICC_PROGRESS_CLASS | ICC_BAR_CLASSES;
        InitCommonControlsEx(&controls);
    }
    // The accessibility property service is a COM object of this thread;
    // the dialog releases it before COM goes.
    const bool com = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
    {
        CDiskImageDlg dialog(drive);
        dialog.DoModal();
    }
    // Only a CoInitializeEx that succeeded is balanced by CoUninitialize.
    if (com)
        CoUninitialize();
    return 0;
}
