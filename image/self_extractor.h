// The self-extracting image: a program that carries a compressed image.
//
// Layout, N being the stub's length and M the compressed image's:
//   [0, N)          the stub program SFX.exe, byte for byte
//   N               filler: the stub's last byte once more
//   [N+1, N+1+M)    the compressed image (bzip2 stream, then "CIM")
//   [N+1+M, +4)     N+1, unsigned 32-bit, least significant byte first
#pragma once

#include <string>

enum class SelfExtractorResult {
    Built,        // the program is complete at the output path
    StubMissing,  // SFX.exe could not be opened; nothing was created
    Failed,       // the program could not be made; nothing was created
};

// Where the stub is looked for first: the start directory joined with
// "SFX.exe" by the platform's separator.
std::string SelfExtractorStubPath(const std::string& startDir);

// Where the install puts the stub for the program at programPath (its own
// file); empty when programPath is.
std::string InstalledStubPath(const std::string& programPath);

// Where the stub is taken from: SFX.exe in startDir; only when no such
// file exists, the installed stub (when there is one).
struct StubPlaces {
    std::string startDir;
    std::string installed;  // empty when the program has none
};

// Builds the self-extracting image at outputPath from a stub and the
// complete compressed image at compressedImagePath.  On Built, stubUsed
// names the stub taken.  The program replaces a file at outputPath only
// once it is complete, and it is made runnable by whoever may read it.  On
// StubMissing and Failed, a file already at outputPath keeps its content,
// and on Failed `failure` says why (a sentence naming the file).  Nothing
// is shown: the caller reports both.
SelfExtractorResult MakeSelfExtractor(const StubPlaces& stubs, const std::string& compressedImagePath,
                                      const std::string& outputPath, std::string& stubUsed,
                                      std::string& failure);
