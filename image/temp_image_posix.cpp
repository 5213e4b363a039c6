// On POSIX the shared temporary directory is writable by every user, so the
// temporary raw image lives in a directory of our own inside it, created
// with mode 0700 and checked before use: a link, or a directory that
// somebody else owns or can enter, is refused rather than written through.

#include "image/temp_image.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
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

bool IsPrivateDirectory(const std::string& directory, std::string& error)
{
    struct stat info;
    if (lstat(directory.c_str(), &info) != 0) {
        error = directory + ": " + std::strerror(errno);
        return false;
    }
    if (!S_ISDIR(info.st_mode) || info.st_uid != geteuid() || (info.st_mode & 077) != 0) {
        error = directory + " is not a private directory of this user; refusing to use it.";
        return false;
    }
    return true;
}
}  // namespace

bool TemporaryFilePath(const std::string& name, std::string& path, std::string& error)
{
    std::string base = SharedTemporaryDirectory();
    if (base.back() != '/')
        base += '/';
    const std::string directory = base + "mirvel-" + std::to_string(geteuid());
    if (mkdir(directory.c_str(), 0700) != 0 && errno != EEXIST) {
        error = directory + ": " + std::strerror(errno);
        return false;
    }
    if (!IsPrivateDirectory(directory, error))
        return false;
    path = directory + "/" + name;
    return true;
}
