/*
 * Appends one catalogue row with O_APPEND, so that each write lands at the end. It picks the
 * prefix from the file's size and last byte: the header for an empty file, a CRLF after a torn
 * line. It then forces the row to disk with fsync, and reports a failed write, a short write or a
 * failed sync with the path.
 */
#include "series/catalogue_file.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

bool AppendCatalogueLine(const std::string& path, const std::string& header, const std::string& line,
                         std::string& error)
{
    const int fd = open(path.c_str(), O_RDWR | O_APPEND | O_CREAT | O_CLOEXEC, 0666);
    if (fd < 0) {
        error = path + ": " + std::strerror(errno);
        return false;
    }
    std::string text = line;
    struct stat info;
    // Starting at '\n' means that a last byte which cannot be read adds no CRLF.
    char last = '\n';
    if (fstat(fd, &info) == 0 && info.st_size == 0)
        text = header + line;
    else if (fstat(fd, &info) == 0 && pread(fd, &last, 1, info.st_size - 1) == 1 && last != '\n')
        text = "\r\n" + line;
    const ssize_t written = write(fd, text.data(), text.size());
    // errno is kept here because fsync and close may change it before it is reported.
    const int writeError = errno;
    const bool synced = written == static_cast<ssize_t>(text.size()) && fsync(fd) == 0;
    const int syncError = errno;
    close(fd);
    if (written != static_cast<ssize_t>(text.size())) {
        error = path + ": " + (written < 0 ? std::strerror(writeError) : "the row was cut short");
        return false;
    }
    if (!synced) {
        error = path + ": " + std::strerror(syncError);
        return false;
    }
    return true;
}
