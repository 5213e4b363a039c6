// mirvel-cli: reads a floppy into an image file from the command line.

#include "cli/command_line.h"
#include "cli/console_context.h"
#include "cli/interrupt.h"
#include "disk/ownerless_message.h"
#include "disk/sector_layer.h"
#include "jobs/read_job.h"
#include "jobs/save_kind.h"

#include <cstdio>
#include <filesystem>
#include <system_error>
#include <thread>
#include <unistd.h>

namespace {
constexpr int kExitDone = 0;
constexpr int kExitFailed = 1;
constexpr int kExitUsage = 2;
constexpr int kExitCancelled = 130;

int ExitStatusOf(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Succeeded:
        return kExitDone;
    case JobOutcome::Cancelled:
        return kExitCancelled;
    case JobOutcome::Failed:
        break;
    }
    return kExitFailed;
}

std::string StartDirectory()
{
    std::error_code error;
    const std::filesystem::path directory = std::filesystem::current_path(error);
    return error ? std::string() : directory.string();
}

int UsageError(const std::string& reason)
{
    std::fprintf(stderr,
                 "mirvel-cli: %s\n"
                 "Usage: mirvel-cli read [--drive PATH] IMAGE\n"
                 "Try 'mirvel-cli --help' for more information.\n",
                 reason.c_str());
    return kExitUsage;
}

// Runs the job on a worker thread, as the dialog does, while this thread
// waits; Ctrl-C reaches the job through the running flag.
template <typename Job>
JobOutcome RunOnWorker(CConsoleJobContext& context, Job job)
{
    SetOwnerlessMessageSink(
        [&context](const std::string& text, const std::string& caption) {
            context.ShowMessage(text, caption);
        });
    context.m_bRunning = 1;
    CancelOnInterrupt(context.m_bRunning);
    JobOutcome outcome = JobOutcome::Failed;
    std::thread worker([&] { outcome = job(context); });
    worker.join();
    context.FinishOutput();
    SetOwnerlessMessageSink({});
    return outcome;
}

int RunRead(const CliCommand& command)
{
    CConsoleJobContext context(stdout, stderr, isatty(fileno(stdout)) != 0);
    context.m_strSavePath = command.image;
    ApplySaveExtensionRule(context, command.image);
    if (context.m_bCompressed != 0) {
        std::fprintf(stderr,
                     "mirvel-cli: compressed (.cim) and self-extracting (.exe) images cannot be "
                     "made yet; choose a name ending in .img\n");
        return kExitFailed;
    }
    context.m_strStartDir = StartDirectory();
    SetDrivePath(ResolveDrivePath(command.drive));
    return ExitStatusOf(RunOnWorker(context, RunReadJob));
}
}  // namespace

int main(int argc, char** argv)
{
    const CliParseResult parsed = ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok)
        return UsageError(parsed.error);
    switch (parsed.command.action) {
    case CliAction::Help:
        std::fputs(HelpText(), stdout);
        return kExitDone;
    case CliAction::Read:
        break;
    }
    return RunRead(parsed.command);
}
