// The command line of SFX.exe, the program at the front of every
// self-extracting image.
#pragma once

#include <string>
#include <vector>

enum class SfxAction { Help, Version, Write, Extract };

struct SfxCommand {
    SfxAction action = SfxAction::Write;
    std::string drive;        // --drive value; empty when not given
    bool assumeYes = false;   // --yes: write without asking
    std::string extractPath;  // --extract FILE
    bool verify = true;       // read the disk back after writing; --no-verify clears it
};

struct SfxParseResult {
    bool ok = false;
    SfxCommand command;
    std::string error;  // why the command line is not usable, when !ok
};

// Parses the arguments after the program name.
SfxParseResult ParseSfxCommandLine(const std::vector<std::string>& arguments);

// The text of --help, naming the program as `programName`.
std::string SfxHelpText(const std::string& programName);

// The text of --version, naming the program as `programName`.
std::string SfxVersionText(const std::string& programName);
