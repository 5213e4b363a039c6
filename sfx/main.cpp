// SFX.exe: the program at the front of a self-extracting image.  It finds
// the compressed disk image appended to its own file and writes it onto a
// floppy, or unpacks it into a raw image file.

#include "console/console_context.h"
#include "console/job_runner.h"
#include "console/self_path.h"
#include "console/terminal.h"
#include "disk/drive_option.h"
#include "disk/drive_name.h"
#include "image/embedded_image.h"
#include "jobs/write_job.h"
#include "jobs/write_preparation.h"
#include "platform/utf8_path.h"
#include "sfx/dialogue.h"
#include "sfx/sfx_command_line.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {
constexpr const char* kQuestionCaption = "Mirvel";

// The write job's context: progress where the dialogue sends it, the job's
// messages (and the system error reports) through the dialogue, so that
// they reach the person however the program was started.
class CSfxJobContext : public CConsoleJobContext {
public:
    explicit CSfxJobContext(CSfxDialogue& dialogue)
        : CConsoleJobContext(dialogue.ProgressStream(), stderr,
                             dialogue.UsesBoxes() ? ProgressOutput::Lines
                                                  : ProgressOutputOf(stdout)),
          m_dialogue(dialogue)
    {
    }

    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        if (!m_dialogue.UsesBoxes()) {
            CConsoleJobContext::ShowMessage(text, caption);
            return;
        }
        FinishOutput();
        m_dialogue.Tell(text, caption);
    }

    // In a box the hash is a line of the box's text.
    void ShowCompletion(const std::string& text, const std::string& caption,
                        const std::string& sha256) override
    {
        if (m_dialogue.UsesBoxes())
            CJobContext::ShowCompletion(text, caption, sha256);
        else
            CConsoleJobContext::ShowCompletion(text, caption, sha256);
    }

private:
    CSfxDialogue& m_dialogue;
};

std::string ProgramName(const char* argv0)
{
    const std::string name =
        argv0 != nullptr ? Utf8String(Utf8Path(argv0).filename()) : std::string();
    return name.empty() ? "SFX.exe" : name;
}

int Fail(CSfxDialogue& dialogue, const std::string& caption, const std::string& text,
         int status = kExitFailed)
{
    dialogue.Tell(text, caption);
    return status;
}

bool UserAgreesToWrite(CSfxDialogue& dialogue, const std::string& drive)
{
    return dialogue.AskYesNo("This writes the disk image onto the disk in " + DriveDisplayName(drive) +
                                 ", replacing everything on it.\nWrite now?",
                             kQuestionCaption);
}

int Extract(CSfxDialogue& dialogue, const std::string& programPath, const EmbeddedImage& image,
            const std::string& rawPath)
{
    std::string error;
    bool longerThanADisk = false;
    if (!ExtractEmbeddedImage(programPath, image, rawPath, longerThanADisk, error))
        return Fail(dialogue, "Unable to extract", error);
    if (longerThanADisk)
        dialogue.Tell(LongerThanAnyDiskText(), kWarningCaption);
    dialogue.Tell("The disk image is unpacked into " + rawPath + ".", "Done");
    return kExitDone;
}

// The program itself is handed to the write job, which recognises a
// self-extracting image by its trailer and unpacks and writes the disk it
// carries, as it would for any packed image.
int WriteToDrive(CSfxDialogue& dialogue, const std::string& programPath, const SfxCommand& command)
{
    const std::string drive = ResolveDrivePath(command.drive);
    if (!command.assumeYes && !UserAgreesToWrite(dialogue, drive))
        return Fail(dialogue, "Not written", "Nothing was written to " + DriveDisplayName(drive) + ".");
    CSfxJobContext context(dialogue);
    context.m_strOpenPath = programPath;
    context.m_bVerify = command.verify ? 1 : 0;
    context.m_drive = DriveAtPath(drive);
    return ExitStatusOf(RunOnWorker(context, RunWriteJob));
}
}  // namespace

int main(int argc, char** argv)
{
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    const SfxParseResult parsed =
        ParseSfxCommandLine(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.ok) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help' for more information.\n",
                     ProgramName(argv0).c_str(), parsed.error.c_str(), ProgramName(argv0).c_str());
        return kExitUsage;
    }
    if (parsed.command.action == SfxAction::Help) {
        std::fputs(SfxHelpText(ProgramName(argv0)).c_str(), stdout);
        return kExitDone;
    }
    if (parsed.command.action == SfxAction::Version) {
        std::fputs(SfxVersionText(ProgramName(argv0)).c_str(), stdout);
        return kExitDone;
    }
    const std::unique_ptr<CSfxDialogue> dialogue = MakeDialogueForStart();
    const std::string programPath = OwnProgramPath(argv0);
    EmbeddedImage image;
    std::string error;
    if (!LocateEmbeddedImage(programPath, image, error))
        return Fail(*dialogue, "No disk image",
                    error + "\nThis is the module Mirvel puts at the front of a self-extracting "
                            "image; run such an image instead.",
                    kExitUsage);
    if (parsed.command.action == SfxAction::Extract)
        return Extract(*dialogue, programPath, image, parsed.command.extractPath);
    return WriteToDrive(*dialogue, programPath, parsed.command);
}
