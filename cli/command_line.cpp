#include "cli/command_line.h"

#include "disk/sector_layer.h"
#include "mirvel/build_info.h"

namespace {
CliParseResult Failure(std::string error)
{
    CliParseResult result;
    result.error = std::move(error);
    return result;
}

// --help and --version answer at once, wherever they stand before "--";
// the first of them counts.
bool FindInformationOption(const std::vector<std::string>& arguments, CliAction& action)
{
    for (const std::string& argument : arguments) {
        if (argument == "--")
            return false;
        if (argument == "--help" || argument == "-h") {
            action = CliAction::Help;
            return true;
        }
        if (argument == "--version") {
            action = CliAction::Version;
            return true;
        }
    }
    return false;
}

bool ParseAction(const std::string& word, CliAction& action)
{
    if (word == "read")
        action = CliAction::Read;
    else if (word == "write")
        action = CliAction::Write;
    else
        return false;
    return true;
}
}  // namespace

CliParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return Failure("no command given");
    CliCommand command;
    if (FindInformationOption(arguments, command.action))
        return CliParseResult{true, command, {}};
    if (!ParseAction(arguments[0], command.action))
        return Failure("unknown command '" + arguments[0] + "'");

    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (argument == "--drive") {
            if (i + 1 >= arguments.size() || arguments[i + 1].empty())
                return Failure("--drive needs a path");
            command.drive = arguments[++i];
        } else if (argument.rfind("--drive=", 0) == 0) {
            command.drive = argument.substr(8);
            if (command.drive.empty())
                return Failure("--drive needs a path");
        } else {
            return Failure("unknown option '" + argument + "'");
        }
    }
    if (operands.empty())
        return Failure("the IMAGE file is missing");
    if (operands.size() > 1)
        return Failure("only one IMAGE file may be given");
    if (operands[0].empty())
        return Failure("the IMAGE file name is empty");
    command.image = operands[0];
    return CliParseResult{true, command, {}};
}

std::string HelpText()
{
    return std::string("Usage: mirvel-cli read [--drive PATH] IMAGE\n"
                       "       mirvel-cli write [--drive PATH] IMAGE\n"
                       "       mirvel-cli --help | --version\n"
                       "\n"
                       "Reads a whole 1.44 MB floppy disk, sector by sector, into an image file,\n"
                       "or writes an image file back onto the whole disk.\n"
                       "\n"
                       "  read IMAGE     read the disk into IMAGE; the name chooses the kind:\n"
                       "                 *.cim a compressed image (bzip2 and a \"CIM\" trailer),\n"
                       "                 *.exe a self-extracting program (made from SFX.exe in\n"
                       "                 the current directory, else from the one installed\n"
                       "                 with mirvel-cli), any other name a raw image (.img)\n"
                       "  write IMAGE    write IMAGE onto the disk, replacing all it holds; a\n"
                       "                 raw or compressed image, told apart by its content\n"
                       "  --drive PATH   the drive to use: a floppy device or volume, or a\n"
                       "                 regular 1,474,560-byte file standing in for a drive\n"
                       "                 (default: $MIRVEL_DRIVE when set, else ") +
           DefaultDrivePath() +
           ")\n"
           "  -h, --help     show this help\n"
           "  --version      show the version\n"
           "\n"
           "Progress goes to standard output, messages to standard error as\n"
           "CAPTION: TEXT.  Ctrl-C cancels the job as the Cancel button would; a\n"
           "second Ctrl-C, a second or more later, stops at once without waiting\n"
           "for the drive, still removing an unfinished image.  A drive that\n"
           "another Mirvel job is using is refused at once (reads may share one).\n"
           "A self-extracting image writes itself onto a disk: run it with --help.\n"
           "\n"
           "Exit status: 0 done, 1 failed, 2 usage error, 3 stopped by a second\n"
           "Ctrl-C, 130 cancelled.\n";
}

std::string VersionText()
{
    return std::string("mirvel-cli (Mirvel) ") + kMirvelVersion + "\n";
}
