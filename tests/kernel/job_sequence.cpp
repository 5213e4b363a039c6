// Runs disk jobs one after another in one process, each on a worker thread
// of its own and with one job context for all, as the dialog runs them; a
// shell command between two jobs can change the disk in the drive.  It
// shows whether a job works on the disk that is in the drive when it starts,
// whatever an earlier job of the same process left behind.
//
// Usage: job_sequence STEP...  where STEP is read=IMAGE, write=IMAGE or
// sh=COMMAND.  The drive is MIRVEL_DRIVE, else the platform's floppy drive.
// Prints "STEP: OUTCOME" on standard output for every step; the jobs'
// messages go to standard error.  Exits 0 when every step succeeded, else 1.

#include "console/console_context.h"
#include "console/job_runner.h"
#include "disk/drive_option.h"
#include "disk/drive_name.h"
#include "jobs/read_job.h"
#include "jobs/save_kind.h"
#include "jobs/write_job.h"

#include <cstdio>
#include <cstdlib>
#include <string>

namespace {
const char* OutcomeText(JobOutcome outcome)
{
    switch (outcome) {
    case JobOutcome::Succeeded:
        return "succeeded";
    case JobOutcome::Cancelled:
        return "cancelled";
    case JobOutcome::Failed:
        break;
    }
    return "failed";
}

// Runs one step; false when it did not succeed or is not understood.
bool RunStep(CConsoleJobContext& context, const std::string& step)
{
    const std::size_t equals = step.find('=');
    const std::string verb = step.substr(0, equals);
    const std::string argument = equals == std::string::npos ? "" : step.substr(equals + 1);
    bool succeeded = false;
    if (verb == "read" && !argument.empty()) {
        context.m_strSavePath = argument;
        ApplySaveExtensionRule(context, argument);
        const JobOutcome outcome = RunOnWorker(context, RunReadJob);
        std::printf("%s: %s\n", step.c_str(), OutcomeText(outcome));
        succeeded = outcome == JobOutcome::Succeeded;
    } else if (verb == "write" && !argument.empty()) {
        context.m_strOpenPath = argument;
        const JobOutcome outcome = RunOnWorker(context, RunWriteJob);
        std::printf("%s: %s\n", step.c_str(), OutcomeText(outcome));
        succeeded = outcome == JobOutcome::Succeeded;
    } else if (verb == "sh" && !argument.empty()) {
        std::fflush(stdout);
        const int status = std::system(argument.c_str());
        std::printf("%s: exit %d\n", step.c_str(), status);
        succeeded = status == 0;
    } else {
        std::printf("%s: not understood\n", step.c_str());
    }
    std::fflush(stdout);
    return succeeded;
}
}  // namespace

int main(int argc, char** argv)
{
    // Progress goes nowhere: only the outcomes and the messages matter here.
    std::FILE* progress = std::fopen("/dev/null", "w");
    CConsoleJobContext context(progress != nullptr ? progress : stdout, stderr,
                               ProgressOutput::Lines);
    context.m_strAppName = "job_sequence";
    context.m_drive = DriveAtPath(ResolveDrivePath(""));
    bool allSucceeded = argc > 1;
    for (int i = 1; i < argc; ++i)
        allSucceeded = RunStep(context, argv[i]) && allSucceeded;
    return allSucceeded ? 0 : 1;
}
