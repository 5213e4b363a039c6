// On Windows the temporary directory belongs to the user; each job still
// gets a fresh directory of its own there, created exclusively, so that two
// jobs running at once never share a file.
#include "image/temp_image.h"
#include "platform/utf8_path.h"

#include <random>
#include <windows.h>

namespace {
constexpr int kNameAttempts = 100;

std::string RandomSuffix(std::mt19937& generator)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string suffix;
    for (int i = 0; i < 8; ++i)
        suffix += kLetters[pick(generator)];
    return suffix;
}
}  // namespace

bool JobDirectoriesPlace(PlaceUse, std::string& place, std::string& error)
{
    char directory[kUtf8MaxPathBytes] = {};
    const DWORD length = GetTempPathA(kUtf8MaxPathBytes, directory);
    if (length == 0 || length >= kUtf8MaxPathBytes) {
        error = "The system's temporary directory cannot be found";
        return false;
    }
    place = directory;
    return true;
}

bool CreateJobDirectory(std::string& path, std::string& error)
{
    std::string directory;
    if (!JobDirectoriesPlace(PlaceUse::Make, directory, error))
        return false;
    std::mt19937 generator(std::random_device{}() ^ GetCurrentProcessId() ^ GetTickCount());
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::string candidate =
            directory + "mirvel-" + kJobDirectoryPrefix + RandomSuffix(generator);
        if (CreateDirectoryA(candidate.c_str(), nullptr)) {
            path = candidate;
            return true;
        }
        if (GetLastError() != ERROR_ALREADY_EXISTS)
            break;
    }
    error = "A temporary directory for this job cannot be made in " + directory;
    return false;
}
