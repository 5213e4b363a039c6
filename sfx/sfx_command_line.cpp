/*
 * Parses SFX.exe's arguments in two passes. The first scans for help or version, which win
 * wherever they stand. The second goes option by option, rejects unknown options and stray words
 * at once, and checks an extract's option combinations at the end. The help and version texts name
 * the program as it was run.
 */
#include "sfx/sfx_command_line.h"

#include "disk/drive_option.h"
#include "disk/drive_name.h"
#include "mirvel/build_info.h"

namespace {
SfxParseResult Failure(std::string error)
{
    SfxParseResult result;
    result.error = std::move(error);
    return result;
}

// Takes the value of an option given as "--name VALUE" or "--name=VALUE";
// false when it is missing or empty.
bool TakeValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
               std::string& value)
{
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size())
            return false;
        // The next argument is taken as it stands, even one starting with '-', so "--extract -y"
        // extracts to a file named -y.
        value = arguments[++i];
    } else {
        // Here the argument is "name=VALUE", as IsOption allowed, so the value starts one past the
        // name; "--extract=" leaves it empty and fails.
        value = argument.substr(name.size() + 1);
    }
    return !value.empty();
}

bool IsOption(const std::string& argument, const std::string& name)
{
    // rfind from position 0 tests only for a prefix, so "--extractor" is neither the option itself
    // nor "--extract=".
    return argument == name || argument.rfind(name + "=", 0) == 0;
}
}  // namespace

SfxParseResult ParseSfxCommandLine(const std::vector<std::string>& arguments)
{
    // --help and --version answer at once, wherever they stand; the first
    // of them counts.
    for (const std::string& argument : arguments) {
        // Because this scan runs before any checking, "--bogus --help" shows the help rather than
        // the unknown-option error.
        if (argument == "--help" || argument == "-h")
            return SfxParseResult{true, SfxCommand{SfxAction::Help, {}, false, {}, true}, {}};
        if (argument == "--version")
            return SfxParseResult{true, SfxCommand{SfxAction::Version, {}, false, {}, true}, {}};
    }
    SfxCommand command;
    bool driveGiven = false;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (argument == "--yes" || argument == "-y") {
            command.assumeYes = true;
        } else if (argument == "--no-verify") {
            command.verify = false;
        } else if (const DriveOptionTake drive = TakeDriveOption(arguments, i, command.drive);
                   drive != DriveOptionTake::NotDriveOption) {
            if (drive == DriveOptionTake::MissingPath)
                return Failure("--drive needs a path");
            driveGiven = true;
        } else if (IsOption(argument, "--extract")) {
            // Given twice, the later file name replaces the earlier one.
            if (!TakeValue(arguments, i, "--extract", command.extractPath))
                return Failure("--extract needs a file name");
            command.action = SfxAction::Extract;
        } else if (!argument.empty() && argument[0] == '-') {
            return Failure("unknown option '" + argument + "'");
        } else {
            return Failure("unexpected argument '" + argument + "'");
        }
    }
    // These checks run after the loop, so order does not matter: "--yes --extract f" fails just
    // like "--extract f --yes".
    if (command.action == SfxAction::Extract && (driveGiven || command.assumeYes))
        return Failure("--extract touches no drive; it cannot go with --drive or --yes");
    if (command.action == SfxAction::Extract && !command.verify)
        return Failure("--extract writes no disk; it cannot go with --no-verify");
    return SfxParseResult{true, command, {}};
}

std::string SfxHelpText(const std::string& programName)
{
    // The default drive in this text is filled in by DefaultDriveName when the help is asked for,
    // not written into the string.
    return "Usage: " + programName + " [--drive PATH] [--yes] [--no-verify]\n"
           "       " + programName + " --extract FILE\n"
           "       " + programName + " --help | --version\n"
           "\n"
           "A self-extracting floppy image made by Mirvel: this program carries a\n"
           "compressed 1.44 MB disk image and puts it back onto a floppy disk.\n"
           "\n"
           "  (no option)     write the image onto the disk in the drive, replacing\n"
           "                  everything on it, after asking for a yes; then read\n"
           "                  the disk back and compare it with the image\n"
           "  --drive PATH    the drive to write: a floppy device, or a regular\n"
           "                  file of a known disk size standing in for one\n"
           "                  (default: $MIRVEL_DRIVE when set, else " + DefaultDriveName() + ")\n"
           "  -y, --yes       write without asking\n"
           "  --no-verify     write without reading the disk back\n"
           "  --extract FILE  unpack the image into FILE as a raw image (.img)\n"
           "                  instead; no drive is touched\n"
           "  -h, --help      show this help\n"
           "  --version       show the version of Mirvel that made this program\n"
           "\n"
           "Progress goes to standard output, messages to standard error as\n"
           "CAPTION: TEXT.  Ctrl-C, SIGTERM and SIGHUP cancel the write; a second\n"
           "one, a second or more later, stops at once without waiting for the drive.\n"
           "\n"
           "Exit status: 0 done, 1 failed or declined, 2 usage error or no image\n"
           "inside this program, 3 stopped by a second Ctrl-C, 128 + the signal's\n"
           "number when cancelled (130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).\n";
}

std::string SfxVersionText(const std::string& programName)
{
    // Gives, for a program run as SFX.exe, "SFX.exe (Mirvel) " followed by kMirvelVersion.
    return programName + " (Mirvel) " + kMirvelVersion + "\n";
}
