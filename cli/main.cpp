// mirvel-cli: reads a floppy into an image file, or writes an image file onto
// a floppy, from the command line.

#include "cli/command_line.h"
#include "cli/console_context.h"
#include "cli/job_runner.h"
#include "cli/self_path.h"
#include "cli/terminal.h"
#include "disk/sector_layer.h"
#include "image/self_extractor.h"
#include "jobs/read_job.h"
#include "jobs/save_kind.h"
#include "jobs/write_job.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
std::string StartDirectory()
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    return error ? std::string() : directory.string();
}

// The program file's name without its extension.
std::string ProgramName(const char* argv0)
{
    const std::string name =
        argv0 != nullptr ? std::filesystem::path(argv0).stem().string() : std::string();
    return name.empty() ? "mirvel-cli" : name;
}

int UsageError(const std::string& reason)
{
    std::fprintf(stderr,
                 "mirvel-cli: %s\n"
                 "Usage: mirvel-cli read [--drive PATH] IMAGE\n"
                 "       mirvel-cli write [--drive PATH] IMAGE\n"
                 "Try 'mirvel-cli --help' for more information.\n",
                 reason.c_str());
    return kExitUsage;
}

// A self-extracting image is as good as the stub inside it: the user is
// told which one it was made from.
void ReportStubUsed(const CJobContext& context)
{
    if (!context.m_strStubUsed.empty())
        std::printf("Self-extracting image made with the stub %s\n", context.m_strStubUsed.c_str());
}

int RunJob(const CliCommand& command, const char* argv0)
{
    CConsoleJobContext context(stdout, stderr, IsTerminal(stdout));
    context.m_strAppName = ProgramName(argv0);
    context.m_strStartDir = StartDirectory();
    context.m_strInstalledStub = InstalledStubPath(OwnProgramPath(argv0));
    SetDrivePath(ResolveDrivePath(command.drive));
    if (command.action == CliAction::Write) {
        context.m_strOpenPath = command.image;
        return ExitStatusOf(RunOnWorker(context, RunWriteJob));
    }
    context.m_strSavePath = command.image;
    ApplySaveExtensionRule(context, command.image);
    const JobOutcome outcome = RunOnWorker(context, RunReadJob);
    ReportStubUsed(context);
    return ExitStatusOf(outcome);
}
}  // namespace

int main(int argc, char** argv)
{
    const CliParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok)
        return UsageError(parsed.error);
    if (parsed.command.action == CliAction::Help) {
        std::fputs(HelpText().c_str(), stdout);
        return kExitDone;
    }
    if (parsed.command.action == CliAction::Version) {
        std::fputs(VersionText().c_str(), stdout);
        return kExitDone;
    }
    return RunJob(parsed.command, argc > 0 ? argv[0] : nullptr);
}
