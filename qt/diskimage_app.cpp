#include "qt/diskimage_app.h"

#include "qt/dialog_settings.h"
#include "qt/diskimage_dlg.h"
#include "qt/drive_chooser.h"
#include "disk/drive_option.h"
#include "disk/drive_name.h"
#include "mirvel/build_info.h"

#include <QCommandLineParser>
#include <cstdio>
#include <string>
#include <vector>

namespace {
constexpr int kExitUsage = 2;

// Says what is wrong with the command line, as Qt's own parser would.
int UsageError(const QString& reason)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(QCoreApplication::applicationName()),
                 qPrintable(reason));
    return kExitUsage;
}
void NameTheApplication()
{
    QCoreApplication::setApplicationName("Mirvel");
    QCoreApplication::setApplicationVersion(kMirvelVersion);
}

// The options as --help lists them.
void DescribeCommandLine(QCommandLineParser& parser)
{
    parser.setApplicationDescription(
        "Reads floppy disks into image files and writes images back onto disks.");
    parser.addHelpOption();
    parser.addVersionOption();
    // Listed for --help; the drive options themselves are taken out before
    // the parser sees the command line.
    parser.addOption(QCommandLineOption(
        QString(kDriveOption).mid(2),
        QString("The drive to use: a floppy device, or a file of a known disk size standing "
                "in for one (default: $MIRVEL_DRIVE, else the drive last chosen in the dialog, "
                "else %1).")
            .arg(DefaultDriveName()),
        "PATH"));
}
}  // namespace

bool AsksForInformationOnly(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--")
            return false;
        if (argument == "-h" || argument == "--help" || argument == "--help-all" ||
            argument == "-v" || argument == "--version")
            return true;
    }
    return false;
}

int AnswerInformationRequest(int argc, char** argv)
{
    QCoreApplication core(argc, argv);
    NameTheApplication();
    QCommandLineParser parser;
    DescribeCommandLine(parser);
    QStringList arguments{core.arguments().value(0)};
    const DriveOptionSplit split = SplitDriveOptions(
        std::vector<std::string>(argv + 1, argv + argc));
    for (const std::string& argument : split.others)
        arguments << QString::fromStdString(argument);
    parser.process(arguments);  // answers --help and --version, which end the program
    return 0;
}

CDiskImageApp::CDiskImageApp(int& argc, char** argv) : QApplication(argc, argv)
{
    NameTheApplication();
    // Desktops match the window to its menu entry and icon by this name.
    setDesktopFileName("org.mirvel.Mirvel");
}

int CDiskImageApp::InitInstance()
{
    return InitInstance(arguments());
}

int CDiskImageApp::InitInstance(const QStringList& arguments)
{
    std::vector<std::string> afterName;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        afterName.push_back(arguments[i].toStdString());
    const DriveOptionSplit split = SplitDriveOptions(afterName);
    if (!split.ok)
        return UsageError(QString("Missing value after '%1'.").arg(kDriveOption));

    QCommandLineParser parser;
    DescribeCommandLine(parser);
    QStringList others{arguments.value(0)};
    for (const std::string& argument : split.others)
        others << QString::fromStdString(argument);
    if (!parser.parse(others))
        return UsageError(parser.errorText());
    parser.process(others);  // answers --help and --version, which end the program

    // The command line and MIRVEL_DRIVE come before the drive last chosen in
    // the dialog.
    CDiskImageDlg dialog(DriveAtPath(ResolveDrivePath(split.drive, RememberedDrivePath())));
    dialog.exec();
    return 0;
}
