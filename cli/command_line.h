// The command line of mirvel-cli.
#pragma once

#include <string>
#include <vector>

enum class CliAction { Help, Version, Read, Write, Files, Hash, Batch };

struct CliCommand {
    CliAction action = CliAction::Help;
    std::string drive;  // --drive value; empty when not given
    std::string image;  // IMAGE operand of read, write and files
    std::vector<std::string> images;  // IMAGE operands of hash
    bool rescue = false;  // read --rescue
    int retries = 3;      // --retries N, with --rescue
    std::string map;      // --map MAPFILE; empty when not given
    // read --rescue --zero-bad: a bad sector whose best bytes the drive
    // knows (a flux image's) is zeros in the image all the same
    bool zeroBad = false;
    bool verify = true; // write: read the disk back and compare; --no-verify clears it
    // hash: an image whose map says its read is unfinished is hashed as it
    // is (--unfinished), instead of refused
    bool unfinished = false;
    // batch: the folder (--into), the drives (--drive, each once, in
    // order; empty for the default drive), the name pattern (--name), the
    // images' kind (--kind) and the disks in all (--count, 0 for no end)
    std::string into;
    std::vector<std::string> drives;
    std::string namePattern;
    std::string kind = "img";
    int count = 0;
};

inline constexpr int kMaxBatchCount = 1000000;

inline constexpr int kMaxRetries = 1000;

struct CliParseResult {
    bool ok = false;
    CliCommand command;
    std::string error;  // why the command line is not usable, when !ok
};

// Parses the arguments after the program name.
CliParseResult ParseCommandLine(const std::vector<std::string>& arguments);

// The text of --help, naming this platform's default drive.
std::string HelpText();

// The text of --version: the program, the package and its version.
std::string VersionText();
