/*
 * Starts the Qt program. The constructor names the application. InitInstance parses the command
 * line, settles the drive, detects the platform and runs the main dialog modally. It returns 0
 * once the dialog closes, and the parser itself handles --help and --version.
 */
#include "app/qt/diskimage_app.h"

#include "app/qt/diskimage_dlg.h"
#include "app/qt/drive_chooser.h"
#include "disk/sector_layer.h"
#include "mirvel/build_info.h"

#include <QCommandLineParser>
#include <cstdlib>

CDiskImageApp::CDiskImageApp(int& argc, char** argv) : QApplication(argc, argv)
{
    setApplicationName("Mirvel");
    setApplicationVersion(kMirvelVersion);
    // Desktops match the window to its menu entry and icon by this name.
    setDesktopFileName("org.mirvel.Mirvel");
}

int CDiskImageApp::InitInstance()
{
    return InitInstance(arguments());
}

int CDiskImageApp::InitInstance(const QStringList& arguments)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        "Reads floppy disks into image files and writes images back onto disks.");
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption driveOption(
        "drive", "The drive to use: a floppy device, or a 1,474,560-byte file standing in for "
                 "one (default: $MIRVEL_DRIVE, else the drive last chosen in the dialog, "
                 "else /dev/fd0).",
        "PATH");
    parser.addOption(driveOption);
    // Process ends the program on --help or --version, so nothing below runs for them.
    parser.process(arguments);
    // The command line and MIRVEL_DRIVE come before the drive last chosen in
    // the dialog.
    std::string drive = parser.value(driveOption).toStdString();
    const char* fromEnvironment = std::getenv("MIRVEL_DRIVE");
    // The remembered drive is used only when there is no --drive and no non-empty MIRVEL_DRIVE. In
    // every other case, including a set MIRVEL_DRIVE with no --drive, the drive string goes to
    // ResolveDrivePath as it is.
    if (drive.empty() && (fromEnvironment == nullptr || *fromEnvironment == '\0'))
        drive = RememberedDrivePath();
    SetDrivePath(ResolveDrivePath(drive));

    DetectPlatform();
    // Exec blocks until the dialog closes, so the exit status is the same however it closed.
    CDiskImageDlg dialog;
    dialog.exec();
    return 0;
}
