/*
 * POSIX side of the output file helpers: creates a new file exclusively and wraps it in a stdio
 * stream, copies permission bits from an existing file, flushes to the device and moves the
 * finished file onto its target by rename. Failures come back as system message text.
 */
#include "image/output_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

std::FILE* CreateExclusiveFile(const std::string& path, bool& exists, std::string& error)
{
    // 0666: the umask takes away what the user does not give, as with fopen.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    // Set on every path, false after success, so the caller can tell a name already taken from
    // other failures.
    exists = fd < 0 && errno == EEXIST;
    if (fd < 0) {
        error = std::strerror(errno);
        return nullptr;
    }
    std::FILE* stream = fdopen(fd, "wb");
    if (stream == nullptr) {
        error = std::strerror(errno);
        close(fd);
        unlink(path.c_str());
    }
    return stream;
}

void CopyPermissionBits(const std::string& model, std::FILE* stream)
{
    struct stat info;
    if (stat(model.c_str(), &info) == 0)
        fchmod(fileno(stream), info.st_mode & 0777);
}

bool SyncToMedium(std::FILE* stream)
{
    return fsync(fileno(stream)) == 0;
}

bool ReplaceByRename(const std::string& from, const std::string& to, std::string& error)
{
    if (std::rename(from.c_str(), to.c_str()) == 0)
        return true;
    error = to + ": " + std::strerror(errno);
    return false;
}

std::string LastFileErrorText()
{
    return std::strerror(errno != 0 ? errno : EIO);
}
