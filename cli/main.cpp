// mirvel-cli: reads a floppy into an image file, or writes an image file onto
// a floppy, from the command line.

#include "cli/command_line.h"
#include "console/console_context.h"
#include "console/job_runner.h"
#include "console/series_console.h"
#include "console/self_path.h"
#include "console/terminal.h"
#include "disk/drive_option.h"
#include "disk/drive_name.h"
#include "image/self_extractor.h"
#include "jobs/hash_job.h"
#include "jobs/read_job.h"
#include "jobs/rescue_job.h"
#include "platform/utf8_path.h"
#include "rescue/disk_image_loader.h"
#include "rescue/file_listing.h"
#include "rescue/map_file.h"
#include "rescue/rescue_report.h"
#include "series/name_pattern.h"
#include "jobs/save_kind.h"
#include "jobs/unfinished_image.h"
#include "jobs/write_job.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace {
std::string StartDirectory()
{
    // A failing current_path yields an empty string rather than throwing.
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    return error ? std::string() : Utf8String(directory);
}

// The program file's name without its extension.
std::string ProgramName(const char* argv0)
{
    // stem drops both directory and extension, so "/opt/bin/mirvel.exe" gives "mirvel". A null
    // argv0 or an empty stem falls back to "mirvel-cli".
    const std::string name =
        argv0 != nullptr ? Utf8String(Utf8Path(argv0).stem()) : std::string();
    return name.empty() ? "mirvel-cli" : name;
}

int UsageError(const std::string& reason)
{
    // The reason and the usage summary go to standard error, keeping standard output for results.
    std::fprintf(stderr,
                 "mirvel-cli: %s\n"
                 "Usage: mirvel-cli read [--drive PATH] IMAGE\n"
                 "       mirvel-cli read --rescue [--retries N] [--map MAPFILE] [--zero-bad] [--drive PATH] IMAGE\n"
                 "       mirvel-cli write [--drive PATH] [--no-verify] IMAGE\n"
                 "       mirvel-cli files [--map MAPFILE] IMAGE\n"
                 "       mirvel-cli hash [--unfinished] IMAGE...\n"
                 "       mirvel-cli batch --into DIR [--drive PATH]... [--name PATTERN] [--kind img|cim|exe] [--count N]\n"
                 "Try 'mirvel-cli --help' for more information.\n",
                 reason.c_str());
    return kExitUsage;
}

// A self-extracting image is as good as the stub inside it: the user is
// told which one it was made from.
void ReportStubUsed(const CJobContext& context)
{
    // Nothing is printed when the job recorded no stub.
    if (!context.m_strStubUsed.empty())
        std::printf("Self-extracting image made with the stub %s\n", context.m_strStubUsed.c_str());
}

// The command line as the user gave it, for the rescue map's header.
std::string CommandLineText(int argc, char** argv)
{
    std::string text;
    // Arguments that are empty or hold a space, tab or quote are wrapped in single quotes:
    // {"mirvel-cli", "read", "my disk.img"} becomes "mirvel-cli read 'my disk.img'".
    for (int i = 0; i < argc; ++i) {
        const std::string argument = argv[i];
        const bool quote = argument.empty() || argument.find_first_of(" \t'\"") != std::string::npos;
        text += (i > 0 ? " " : "") + (quote ? "'" + argument + "'" : argument);
    }
    return text;
}

int RescueExitStatus(const RescueResult& result)
{
    // A rescue that ended normally but left unreadable sectors gets its own exit status instead of
    // kExitDone; other outcomes map as ExitStatusOf does.
    if (result.outcome == JobOutcome::Succeeded && result.sectorsUnreadable)
        return kExitSectorsUnreadable;
    return ExitStatusOf(result.outcome);
}

int RunRescue(CConsoleJobContext& context, const CliCommand& command, const std::string& commandLine)
{
    RescueRequest request;
    request.mapPath = command.map;
    request.retries = command.retries;
    request.zeroBad = command.zeroBad;
    request.commandLine = commandLine;
    RescueResult result;
    // The worker fills `result`; RunOnWorker joins it before returning, so reading it below is
    // ordered after the write.
    RunOnWorker(context, [&](CJobContext& jobContext) {
        result = RunRescueJob(jobContext, request);
        return result.outcome;
    });
    // The report is printed whatever the outcome, a cancelled or failed rescue included.
    std::fputs(result.report.c_str(), stdout);
    ReportStubUsed(context);
    return RescueExitStatus(result);
}

// Lists the files of an image; a map beside it (or given) marks the damaged.
// Exit 1 when unreadable parts of the file system hide files, after the
// listing of what can be seen.
int ListFiles(const CliCommand& command)
{
    // An image its map calls unfinished is refused when no --map was given, with a hint naming
    // that map; naming a map lets the listing go on.
    if (const auto unfinished = FindUnfinishedImage(command.image); unfinished && command.map.empty()) {
        std::fprintf(stderr, "mirvel-cli: %s\nTo list what it holds, name its map: mirvel-cli files --map %s %s\n",
                     UnfinishedImageText(command.image, *unfinished).c_str(),
                     unfinished->mapPath.c_str(), command.image.c_str());
        return kExitFailed;
    }
    std::vector<std::uint8_t> image;
    std::string error;
    if (!LoadDiskImage(command.image, image, error)) {
        std::fprintf(stderr, "mirvel-cli: %s\n", error.c_str());
        return kExitFailed;
    }
    // The map covers whole sectors of the image only; a trailing partial sector is not counted.
    RescueMap map(static_cast<int>(image.size() / RescueMap::kSectorBytes));
    const std::string mapPath = command.map.empty() ? RescueMapPathOf(command.image) : command.map;
    const MapReadResult mapRead = ReadMapFile(mapPath, map, error);
    // Going on is allowed only when the map was read, or when the default map beside the image is
    // simply absent. A missing map that --map named, or any failed read, stops here.
    if (mapRead != MapReadResult::Read && (mapRead != MapReadResult::Missing || !command.map.empty())) {
        std::fprintf(stderr, "mirvel-cli: %s\n",
                     mapRead == MapReadResult::Missing ? ("there is no map " + mapPath).c_str()
                                                       : error.c_str());
        return kExitFailed;
    }
    // Without a map every sector counts as readable.
    std::vector<bool> unreadable(static_cast<std::size_t>(map.Sectors()), false);
    if (mapRead == MapReadResult::Read)
        unreadable = UnreadableSectors(map);
    FileListing listing;
    if (!MakeFileListing(image, unreadable, listing, error)) {
        std::fprintf(stderr, "mirvel-cli: %s holds no FAT12 file system: %s\n", command.image.c_str(),
                     error.c_str());
        return kExitFailed;
    }
    std::fputs(listing.text.c_str(), stdout);
    if (mapRead == MapReadResult::Read)
        std::printf("Damage from the map %s: %d sectors not rescued\n", mapPath.c_str(),
                    map.Sectors() - map.Count(SectorState::Finished));
    if (listing.filesLost) {
        // The listing is printed all the same: it is what can still be seen.
        std::fflush(stdout);
        std::fprintf(stderr, "mirvel-cli: the listing of %s is incomplete: damaged parts of its file "
                             "system hide files (the lines \"Damage:\" say which)\n",
                     command.image.c_str());
        return kExitFailed;
    }
    return kExitDone;
}

// A context that shows the messages of a failed image and nothing of the
// checking and unpacking on the way, so that standard output holds the
// hashes alone.
class CQuietContext : public CConsoleJobContext {
public:
    // Status and busy updates are dropped so they never reach standard output; messages still go
    // to standard error.
    CQuietContext() : CConsoleJobContext(stdout, stderr, ProgressOutput::Lines) {}
    void SetStatus(const std::string&) override {}
    void SetBusy(bool) override {}
};

// Prints the four hashes of the disk each image carries; an image that
// cannot be hashed gets its message and the others go on.
int HashImages(const CliCommand& command)
{
    // One failed image clears this, but the loop goes on to the rest; the exit status then reports
    // failure.
    bool allHashed = true;
    for (const std::string& image : command.images) {
        // A fresh context for each image, so nothing of one image's run carries into the next.
        CQuietContext context;
        DiskHashes hashes;
        std::optional<UnfinishedImage> unfinished;
        const UnfinishedImageRule rule =
            command.unfinished ? UnfinishedImageRule::HashAsItIs : UnfinishedImageRule::Refuse;
        if (!HashImageDisk(context, image, rule, hashes, unfinished)) {
            allHashed = false;
            continue;
        }
        const std::string unfinishedNote =
            unfinished ? " (unfinished: " + std::to_string(unfinished->rescued) + " of " +
                             std::to_string(unfinished->total) + " sectors read, as its map " +
                             unfinished->mapPath + " says)"
                       : std::string();
        std::printf("%s%s\n  CRC32    %s\n  MD5      %s\n  SHA-1    %s\n  SHA-256  %s\n",
                    image.c_str(), unfinishedNote.c_str(), hashes.crc32.c_str(), hashes.md5.c_str(),
                    hashes.sha1.c_str(), hashes.sha256.c_str());
        // Each image's block is flushed as soon as it is ready, not when the loop ends.
        std::fflush(stdout);
    }
    return allHashed ? kExitDone : kExitFailed;
}

// How long a drive of a series waits between two looks for a disk change:
// a second, or less where MIRVEL_LOOK_INTERVAL_MS says (from 10 ms), for
// tests whose drives are files.
std::chrono::milliseconds LookInterval()
{
    constexpr long kLongest = 1000;
    constexpr long kShortest = 10;
    const char* text = std::getenv("MIRVEL_LOOK_INTERVAL_MS");
    // strtol gives 0 for text that is not a number, which the clamp raises to 10 ms. "250" gives
    // 250 ms, "5000" gives 1000 ms, and an unset variable gives 1000 ms.
    const long asked = text != nullptr ? std::strtol(text, nullptr, 10) : kLongest;
    return std::chrono::milliseconds(std::clamp(asked, kShortest, kLongest));
}

int RunBatch(const CliCommand& command, const char* argv0, const std::string& commandLine)
{
    SeriesSettings settings;
    std::string error;
    // An empty --name means kDefaultNamePattern; a pattern that does not parse is a usage error,
    // reported before any drive is touched.
    if (!ParseNamePattern(command.namePattern.empty() ? kDefaultNamePattern : command.namePattern,
                          settings.pattern, error))
        return UsageError(error);
    settings.folder = command.into;
    settings.kind = command.kind;
    settings.count = command.count;
    settings.commandLine = commandLine;
    settings.lookInterval = LookInterval();
    settings.stubDirectory = StartDirectory();
    settings.installedStub = InstalledStubPath(OwnProgramPath(argv0));
    // Without --drive the series runs on one drive named by the empty string.
    const std::vector<std::string> drives = command.drives.empty() ? std::vector<std::string>{""} : command.drives;
    for (const std::string& drive : drives)
        settings.drives.push_back(DriveAtPath(ResolveDrivePath(drive)));
    return RunSeriesOnConsole(std::move(settings));
}

int RunJob(const CliCommand& command, const char* argv0, const std::string& commandLine)
{
    CConsoleJobContext context(stdout, stderr, ProgressOutputOf(stdout));
    context.m_strAppName = ProgramName(argv0);
    context.m_strStartDir = StartDirectory();
    context.m_strInstalledStub = InstalledStubPath(OwnProgramPath(argv0));
    context.m_drive = DriveAtPath(ResolveDrivePath(command.drive));
    // A write takes the image as its source and returns before the save-path setup that reads use.
    if (command.action == CliAction::Write) {
        context.m_strOpenPath = command.image;
        // The context stores verify as an int, 1 or 0.
        context.m_bVerify = command.verify ? 1 : 0;
        return ExitStatusOf(RunOnWorker(context, RunWriteJob));
    }
    context.m_strSavePath = command.image;
    ApplySaveExtensionRule(context, command.image);
    // A rescue also prints its report and maps unreadable sectors to their own exit status, so it
    // goes through RunRescue.
    if (command.rescue)
        return RunRescue(context, command, commandLine);
    const JobOutcome outcome = RunOnWorker(context, RunReadJob);
    ReportStubUsed(context);
    return ExitStatusOf(outcome);
}
}  // namespace

int main(int argc, char** argv)
{
    const ConsoleUtf8Output utf8Output;
    // The program name is dropped; the parser sees only what follows it.
    const CliParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok)
        return UsageError(parsed.error);
    // Help, version, files and hash finish without touching a drive; only batch and the read,
    // write and rescue jobs below reach one.
    if (parsed.command.action == CliAction::Help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitDone;
    }
    if (parsed.command.action == CliAction::Version) {
        std::fputs(VersionText().c_str(), stdout);
        return kExitDone;
    }
    if (parsed.command.action == CliAction::Files)
        return ListFiles(parsed.command);
    if (parsed.command.action == CliAction::Hash)
        return HashImages(parsed.command);
    if (parsed.command.action == CliAction::Batch)
        return RunBatch(parsed.command, argc > 0 ? argv[0] : nullptr, CommandLineText(argc, argv));
    return RunJob(parsed.command, argc > 0 ? argv[0] : nullptr, CommandLineText(argc, argv));
}
