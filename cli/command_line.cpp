/*
 * Turns mirvel-cli's argument list into a CliCommand or an error message, and supplies the help
 * and version texts. ParseCommandLine first lets --help, -h or --version answer, then takes the
 * first argument as the action word, then walks the rest once, sorting each argument into an
 * operand, the drive option, a batch option, a flag or a valued option, and failing at the first
 * bad one. After the walk, batch, hash and the one-image commands each get their own checks of
 * operands and option combinations. The checking helpers return an empty string when nothing is
 * wrong.
 */
#include "cli/command_line.h"

#include "disk/drive_option.h"
#include "disk/drive_name.h"
#include "mirvel/build_info.h"

namespace {
// Wraps a message into a result whose other members keep their default values; every rejection in
// this file goes through it.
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
    // Every argument before "--" is scanned, not only the first, so "read img --help" shows help
    // and ignores the rest, even an unknown option before it.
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
    // Any other word fails and leaves action as it was; an option in first place, as in "--drive x
    // read img", is reported as an unknown command.
    if (word == "read")
        action = CliAction::Read;
    else if (word == "write")
        action = CliAction::Write;
    else if (word == "files")
        action = CliAction::Files;
    else if (word == "hash")
        action = CliAction::Hash;
    else if (word == "batch")
        action = CliAction::Batch;
    else
        return false;
    return true;
}
// The value of an option given as "--name VALUE" or "--name=VALUE".
// Returns 0 when the argument is not that option, 1 when the value was
// taken, -1 when it is missing or empty.
int TakeValue(const std::vector<std::string>& arguments, std::size_t& i, const std::string& name,
              std::string& value)
{
    // With {"--map", "a.map"} and i at 0, value becomes "a.map" and i moves to 1, so the caller's
    // loop skips the value. A following argument that starts with a dash is still taken as the
    // value.
    const std::string& argument = arguments[i];
    if (argument == name) {
        if (i + 1 >= arguments.size() || arguments[i + 1].empty())
            return -1;
        value = arguments[++i];
        return 1;
    }
    // A prefix test for "name=", so "--mapx" is not this option (0), while "--map=" yields an
    // empty value (-1).
    if (argument.rfind(name + "=", 0) != 0)
        return 0;
    value = argument.substr(name.size() + 1);
    return value.empty() ? -1 : 1;
}

bool ParseBatchCount(const std::string& text, int& count)
{
    // Digits only and at most seven of them keep std::stoi from throwing or overflowing; "0012"
    // gives 12, while "0" passes this test and fails the range check, though count has already
    // been overwritten.
    if (text.empty() || text.size() > 7 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    count = std::stoi(text);
    return count >= 1 && count <= kMaxBatchCount;
}

// The options of batch, which takes no operand.
std::string CheckBatch(CliCommand& command, const std::vector<std::string>& operands, bool retriesGiven)
{
    // Batch writes into the folder --into names, so an IMAGE operand is refused rather than
    // ignored.
    if (!operands.empty())
        return "batch takes no IMAGE: the images go into the folder --into names";
    if (command.into.empty())
        return "batch needs --into DIR, the folder for the images";
    // The shared option loop fills rescue, retries and map for any action, so batch must refuse
    // them here.
    if (command.rescue || retriesGiven || !command.map.empty())
        return "--rescue, --retries and --map belong to the read command; a batch rescues by itself";
    // Each drive is compared with every earlier one as plain strings, so the first repeat found is
    // named; two spellings of one path are not caught.
    for (std::size_t i = 0; i < command.drives.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (command.drives[i] == command.drives[j])
                return "the drive " + command.drives[i] + " is given twice";
    return {};
}

// The options only batch takes: true when `argument` was one of them, with
// error set when its value is not usable.
bool TakeBatchOption(const std::vector<std::string>& arguments, std::size_t& i, CliCommand& command,
                     std::string& error)
{
    // The option's name without any "=value", used only for the wrong-command message: "read
    // --count=3" gives "--count belongs to the batch command".
    const std::string option = arguments[i].substr(0, arguments[i].find('='));
    std::string value;
    if (const int into = TakeValue(arguments, i, "--into", value); into != 0) {
        // Each branch sets error, to empty when the value is fine, and stores the value even when
        // it is missing, because a non-empty error ends parsing at once.
        error = into < 0 ? "--into needs a folder" : "";
        command.into = value;
    } else if (const int name = TakeValue(arguments, i, "--name", value); name != 0) {
        error = name < 0 ? "--name needs a pattern" : "";
        command.namePattern = value;
    } else if (const int kind = TakeValue(arguments, i, "--kind", value); kind != 0) {
        error = kind < 0 || (value != "img" && value != "cim" && value != "exe")
                    ? "--kind needs img, cim or exe"
                    : "";
        command.kind = value;
    } else if (const int count = TakeValue(arguments, i, "--count", value); count != 0) {
        // ParseBatchCount writes command.count itself; a refused count still ends the parse, so
        // its value is never used.
        error = count < 0 || !ParseBatchCount(value, command.count)
                    ? "--count needs a number from 1 to " + std::to_string(kMaxBatchCount)
                    : "";
    } else {
        return false;
    }
    // A value problem is reported before the wrong-command problem, so "read --kind zip" says
    // --kind needs img, cim or exe.
    if (error.empty() && command.action != CliAction::Batch)
        error = option + " belongs to the batch command";
    return true;
}

// Four digits at most keep std::stoi in range; zero is allowed here, unlike a batch count, so the
// range is 0 to kMaxRetries.
bool ParseRetries(const std::string& text, int& retries)
{
    if (text.empty() || text.size() > 4 || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    retries = std::stoi(text);
    return retries <= kMaxRetries;
}

// The options that only some commands take.
std::string CheckOptionsFit(const CliCommand& command, bool retriesGiven)
{
    // Runs only for read, write and files, after the image is known; the order of tests picks the
    // message when several options misfit, so "write --rescue --retries 2" reports --rescue, not
    // --retries.
    if (command.rescue && command.action != CliAction::Read)
        return "--rescue belongs to the read command";
    if (retriesGiven && !command.rescue)
        return "--retries needs --rescue";
    if (command.zeroBad && !command.rescue)
        return "--zero-bad needs --rescue";
    // Once the first test has passed, only read can have rescue set, so --map fits read --rescue
    // and files and is refused for write.
    if (!command.map.empty() && !command.rescue && command.action != CliAction::Files)
        return "--map needs read --rescue or files";
    // A drive given with files is refused rather than silently ignored.
    if (!command.drive.empty() && command.action == CliAction::Files)
        return "the files command reads no drive";
    return {};
}
}  // namespace

CliParseResult ParseCommandLine(const std::vector<std::string>& arguments)
{
    // An empty list fails before the information scan, so no arguments at all is a usage error,
    // not help.
    if (arguments.empty())
        return Failure("no command given");
    CliCommand command;
    // The action is Help or Version and every other member keeps its default.
    if (FindInformationOption(arguments, command.action))
        return CliParseResult{true, command, {}};
    if (!ParseAction(arguments[0], command.action))
        return Failure("unknown command '" + arguments[0] + "'");

    std::vector<std::string> operands;
    bool optionsEnded = false;
    bool retriesGiven = false;
    for (std::size_t i = 1; i < arguments.size(); ++i) {
        const std::string& argument = arguments[i];
        // A lone "-" and an empty argument count as operands; the empty one is refused later as an
        // empty image name. After "--" every argument is an operand, a second "--" included.
        if (optionsEnded || argument.empty() || argument[0] != '-' || argument == "-") {
            operands.push_back(argument);
        } else if (argument == "--") {
            optionsEnded = true;
        } else if (const DriveOptionTake drive = TakeDriveOption(arguments, i, command.drive);
                   drive != DriveOptionTake::NotDriveOption) {
            // Each drive is appended to drives and also left in drive, so drive holds the last one
            // given while a batch uses them all.
            if (drive == DriveOptionTake::MissingPath)
                return Failure("--drive needs a path");
            command.drives.push_back(command.drive);
        } else if (std::string error; TakeBatchOption(arguments, i, command, error)) {
            // TakeBatchOption is tried before the flags below and claims its options under any
            // action, so the message it set ends parsing here.
            if (!error.empty())
                return Failure(error);
        } else if (argument == "--rescue") {
            command.rescue = true;
        } else if (argument == "--zero-bad") {
            command.zeroBad = true;
        } else if (argument == "--unfinished") {
            // Checked during the walk, unlike --rescue and --map, so this message wins over any
            // misfit that CheckOptionsFit would report later.
            if (command.action != CliAction::Hash)
                return Failure("--unfinished belongs to the hash command");
            command.unfinished = true;
        } else if (argument == "--no-verify") {
            if (command.action != CliAction::Write)
                return Failure("--no-verify belongs to the write command");
            command.verify = false;
        } else if (const int map = TakeValue(arguments, i, "--map", command.map); map != 0) {
            // A missing or empty value fails here; "--map" as the last argument leaves command.map
            // as it was.
            if (map < 0)
                return Failure("--map needs a file name");
        } else if (std::string count; TakeValue(arguments, i, "--retries", count) != 0) {
            // A repeated --retries replaces the earlier number; a bad number fails even when no
            // --rescue is given.
            if (!ParseRetries(count, command.retries))
                return Failure("--retries needs a number from 0 to " + std::to_string(kMaxRetries));
            retriesGiven = true;
        } else {
            // Every other argument that starts with a dash fails here, including short options
            // other than -h.
            return Failure("unknown option '" + argument + "'");
        }
    }
    // Batch returns before the IMAGE checks below, since CheckBatch refuses operands and covers
    // its own option misfits.
    if (command.action == CliAction::Batch) {
        if (const std::string misfit = CheckBatch(command, operands, retriesGiven); !misfit.empty())
            return Failure(misfit);
        return CliParseResult{true, command, {}};
    }
    // Every other action needs at least one IMAGE operand.
    if (operands.empty())
        return Failure("the IMAGE file is missing");
    // hash is the only action that takes several images, filling images rather than image, and it
    // checks its misfits itself instead of through CheckOptionsFit.
    if (command.action == CliAction::Hash) {
        if (!command.drive.empty())
            return Failure("hash touches no drive; it cannot go with --drive");
        if (command.rescue || retriesGiven || !command.map.empty() || command.zeroBad)
            return Failure("--rescue, --retries, --map and --zero-bad belong to the read command");
        for (const std::string& operand : operands) {
            if (operand.empty())
                return Failure("the IMAGE file name is empty");
        }
        command.images = operands;
        return CliParseResult{true, command, {}};
    }
    // Extra operands are refused before the empty-name and option checks, so "read a b" reports
    // the count.
    if (operands.size() > 1)
        return Failure("only one IMAGE file may be given");
    if (operands[0].empty())
        return Failure("the IMAGE file name is empty");
    command.image = operands[0];
    if (const std::string misfit = CheckOptionsFit(command, retriesGiven); !misfit.empty())
        return Failure(misfit);
    return CliParseResult{true, command, {}};
}

std::string HelpText()
{
    // Only the default drive path is computed at run time; the text is split so that
    // DefaultDrivePath() sits inside the --drive description.
    return std::string("Usage: mirvel-cli read [--drive PATH] IMAGE\n"
                       "       mirvel-cli read --rescue [--retries N] [--map MAPFILE] [--zero-bad] [--drive PATH] IMAGE\n"
                       "       mirvel-cli write [--drive PATH] [--no-verify] IMAGE\n"
                       "       mirvel-cli files [--map MAPFILE] IMAGE\n"
                       "       mirvel-cli hash [--unfinished] IMAGE...\n"
                       "       mirvel-cli batch --into DIR [--drive PATH]... [--name PATTERN]\n"
                       "                        [--kind img|cim|exe] [--count N]\n"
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
                       "  read --rescue IMAGE\n"
                       "                 rescue a damaged disk: read every track, then the\n"
                       "                 failed tracks sector by sector, then retry the bad\n"
                       "                 sectors; unreadable sectors are zeros in the image.\n"
                       "                 A GNU ddrescue map (IMAGE.map) records every sector;\n"
                       "                 with a map there, only what it does not have is read\n"
                       "  --retries N    retry passes over the bad sectors (default 3)\n"
                       "  --map MAPFILE  the map to keep or continue, instead of IMAGE.map\n"
                       "  --zero-bad     zeros for every bad sector, even where the drive knows\n"
                       "                 its best bytes (a flux image's CRC errors, kept by\n"
                       "                 default)\n"
                       "  write IMAGE    write IMAGE onto the disk, replacing all it holds; a\n"
                       "                 raw or compressed image, told apart by its content;\n"
                       "                 then the disk is read back past every cache and\n"
                       "                 compared with the image, and the write fails when a\n"
                       "                 sector differs\n"
                       "  --no-verify    write without reading the disk back\n"
                       "  hash IMAGE...  print the CRC32, MD5, SHA-1 and SHA-256 of the disk each\n"
                       "                 IMAGE holds (unpacked from a .cim or .exe), never of\n"
                       "                 the file itself\n"
                       "  --unfinished   hash an image whose map (IMAGE.map) says its read is\n"
                       "                 unfinished as it is, naming the map, instead of\n"
                       "                 refusing it\n"
                       "  files IMAGE    list the files on IMAGE (any kind) with sizes and\n"
                       "                 dates, marking damaged ones when IMAGE.map is there;\n"
                       "                 an unfinished read is listed only with its map named\n"
                       "                 by --map\n"
                       "  batch --into DIR\n"
                       "                 image a series of disks into the folder DIR: wait for\n"
                       "                 a disk in each drive, read it (as a rescue where a\n"
                       "                 sector fails, its map beside the image), save it as\n"
                       "                 DIR/NAME.KIND, add its row to DIR/catalogue.csv, say\n"
                       "                 \"Insert the next disk\" and wait until it is taken out\n"
                       "                 and another put in; a name that exists takes the next\n"
                       "                 number, a disk read before is said to be the same\n"
                       "  --name PATTERN the images' names: {n} the disk's number (four\n"
                       "                 digits; {n:6} six), {label} its volume label,\n"
                       "                 {date} YYYY-MM-DD (default disk-{n})\n"
                       "  --kind KIND    img (default), cim or exe\n"
                       "  --count N      end after N disks in all; without it, Ctrl-C ends\n"
                       "                 the series after saving what was read\n"
                       "  --drive PATH   the drive to use: a floppy device or volume, or a\n"
                       "                 regular file of a known disk size standing in for one,\n"
                       "                 or a flux image (*.scp, SuperCard Pro's), decoded\n"
                       "                 (default: $MIRVEL_DRIVE when set, else ") +
           DefaultDrivePath() +
           "); batch takes it once for each drive of the series, all read at once\n"
           "  -h, --help     show this help\n"
           "  --version      show the version\n"
           "\n"
           "Progress goes to standard output, messages to standard error as\n"
           "CAPTION: TEXT.  A read or write that succeeds prints the disk's SHA-256\n"
           "on standard output.  Ctrl-C, SIGTERM and SIGHUP cancel the job as the\n"
           "Cancel button would; a second one, a second or more later, stops at once\n"
           "without waiting for the drive, still removing an unfinished image.  A\n"
           "read that stops early leaves a map beside the sectors it kept, and an\n"
           "image whose map says it is unfinished is not written or hashed: read\n"
           "--rescue continues it.  A drive that\n"
           "another Mirvel job is using is refused at once (reads may share one).\n"
           "A self-extracting image writes itself onto a disk: run it with --help.\n"
           "\n"
           "Exit status: 0 done, 1 failed, 2 usage error, 3 stopped by a second\n"
           "Ctrl-C, 4 rescued with sectors that could not be read (the image is\n"
           "whole, those sectors zeros), 128 + the signal's number when cancelled\n"
           "(130 Ctrl-C, 143 SIGTERM, 129 SIGHUP).  A batch exits 0 when every disk\n"
           "was whole, 4 when some had bad sectors, 1 when a disk failed.\n";
}

std::string VersionText()
{
    // The program's name followed by kMirvelVersion, ending in a newline like the help text.
    return std::string("mirvel-cli (Mirvel) ") + kMirvelVersion + "\n";
}
