// On POSIX the temporary files live below TMPDIR (else /tmp), a place other
// users may write.  It is used only when nobody else can change what the job
// relies on:
//  - every directory on the real path of TMPDIR belongs to this user or to
//    root and is writable by nobody else, unless it is sticky (as /tmp is),
//    where others may add entries but never rename or remove ours;
//  - inside it, the per-user directory mirvel-UID is a real directory (no
//    link) of this user with mode 0700;
//  - inside that, mkdtemp makes each job a fresh directory, exclusively.
// With no component in another user's reach, the job may open its files by
// name: nothing can be swapped between the check and the use.

#include "image/temp_image.h"

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace {
std::string SharedTemporaryDirectory()
{
    const char* fromEnvironment = std::getenv("TMPDIR");
    if (fromEnvironment != nullptr && *fromEnvironment != '\0')
        return fromEnvironment;
    return "/tmp";
}

std::string SystemReason(const std::string& path, int error)
{
    return path + ": " + std::strerror(error);
}

bool IsOwnedByUserOrRoot(const struct stat& info)
{
    return info.st_uid == geteuid() || info.st_uid == 0;
}

// Why the directory at path may be changed by others, or empty when it may
// not.
std::string UnsafeBecause(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0)
        return SystemReason(path, errno);
    if (!S_ISDIR(info.st_mode))
        return path + " is not a directory";
    if (!IsOwnedByUserOrRoot(info))
        return path + " belongs to another user";
    if ((info.st_mode & (S_IWGRP | S_IWOTH)) != 0 && (info.st_mode & S_ISVTX) == 0)
        return path + " can be changed by other users";
    return {};
}

// Resolves the shared temporary directory to its real path and checks every
// directory on it.
bool SafeSharedDirectory(std::string& directory, std::string& error)
{
    const std::string given = SharedTemporaryDirectory();
    char resolved[PATH_MAX];
    if (realpath(given.c_str(), resolved) == nullptr) {
        error = "The temporary directory cannot be used: " + SystemReason(given, errno);
        return false;
    }
    directory = resolved;
    std::filesystem::path prefix;
    for (const std::filesystem::path& part : std::filesystem::path(directory)) {
        prefix /= part;
        const std::string why = UnsafeBecause(prefix.string());
        if (!why.empty()) {
            error = "The temporary directory " + given + " is not safe to use: " + why +
                    ". Set TMPDIR to a directory of your own";
            return false;
        }
    }
    return true;
}

bool PrivateDirectory(const std::string& shared, PlaceUse use, std::string& directory,
                      std::string& error)
{
    directory = shared + (shared.back() == '/' ? "" : "/") + "mirvel-" + std::to_string(geteuid());
    if (use == PlaceUse::Make && mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = "The private temporary directory cannot be made: " + SystemReason(directory, errno);
        return false;
    }
    struct stat info;
    if (lstat(directory.c_str(), &info) != 0) {
        error = SystemReason(directory, errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        error = directory +
                " is not a private directory of this user (a directory of yours with mode 0700); "
                "refusing to use it";
        return false;
    }
    return true;
}
}  // namespace

bool JobDirectoriesPlace(PlaceUse use, std::string& place, std::string& error)
{
    std::string shared;
    return SafeSharedDirectory(shared, error) && PrivateDirectory(shared, use, place, error);
}

bool CreateJobDirectory(std::string& path, std::string& error)
{
    std::string privateDirectory;
    if (!JobDirectoriesPlace(PlaceUse::Make, privateDirectory, error))
        return false;
    std::string pattern = privateDirectory + "/" + kJobDirectoryPrefix + "XXXXXX";
    if (mkdtemp(pattern.data()) == nullptr) {
        error = "A temporary directory for this job cannot be made in " +
                SystemReason(privateDirectory, errno);
        return false;
    }
    path = pattern;
    return true;
}
