// SFX.exe: the program at the front of a self-extracting image.  It finds
// the compressed disk image appended to its own file and writes it onto a
// floppy, or unpacks it into a raw image file.

#include "cli/console_context.h"
#include "cli/job_runner.h"
#include "cli/terminal.h"
#include "disk/sector_layer.h"
#include "image/embedded_image.h"
#include "image/image_check.h"
#include "jobs/write_job.h"
#include "cli/self_path.h"
#include "sfx/sfx_command_line.h"

#include <cstdio>
#include <filesystem>
#include <iostream>
#include <string>

namespace {
std::string ProgramName(const char* argv0)
{
    const std::string name =
        argv0 != nullptr ? std::filesystem::path(argv0).filename().string() : std::string();
    return name.empty() ? "SFX.exe" : name;
}

int Fail(const std::string& caption, const std::string& text, int status = kExitFailed)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    return status;
}

// Asks on the terminal; anything but "y" or "yes" (or no answer) is a no.
bool UserAgreesToWrite(const std::string& drive)
{
    std::fprintf(stderr,
                 "This writes the disk image onto the disk in %s, replacing everything "
                 "on it.\nWrite now? [y/N] ",
                 drive.c_str());
    std::fflush(stderr);
    std::string answer;
    if (!std::getline(std::cin, answer))
        return false;
    return answer == "y" || answer == "Y" || answer == "yes" || answer == "Yes";
}

int Extract(const std::string& programPath, const EmbeddedImage& image, const std::string& rawPath)
{
    std::string error;
    bool longerThanADisk = false;
    if (!ExtractEmbeddedImage(programPath, image, rawPath, longerThanADisk, error))
        return Fail("Unable to extract", error);
    if (longerThanADisk)
        std::fprintf(stderr, "%s: %s\n", kWarningCaption, kLongerThanADiskText);
    std::fprintf(stderr, "Done: The disk image is unpacked into %s.\n", rawPath.c_str());
    return kExitDone;
}

// The program itself is handed to the write job, which recognises a
// self-extracting image by its trailer and unpacks and writes the disk it
// carries, as it would for any packed image.
int WriteToDrive(const std::string& programPath, const SfxCommand& command)
{
    const std::string drive = ResolveDrivePath(command.drive);
    if (!command.assumeYes && !UserAgreesToWrite(drive))
        return Fail("Not written", "Nothing was written to " + drive + ".");
    CConsoleJobContext context(stdout, stderr, IsTerminal(stdout));
    context.m_strOpenPath = programPath;
    SetDrivePath(drive);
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
    const std::string programPath = OwnProgramPath(argv0);
    EmbeddedImage image;
    std::string error;
    if (!LocateEmbeddedImage(programPath, image, error))
        return Fail("No disk image",
                    error + "\nThis is the module Mirvel puts at the front of a self-extracting "
                            "image; run such an image instead.",
                    kExitUsage);
    if (parsed.command.action == SfxAction::Extract)
        return Extract(programPath, image, parsed.command.extractPath);
    return WriteToDrive(programPath, parsed.command);
}
