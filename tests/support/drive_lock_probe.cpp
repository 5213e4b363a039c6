/*
 * Probes with a fresh read-only descriptor and a non-blocking flock, then closes it at once. A
 * file that cannot be opened gives false.
 */
#include "tests/support/drive_lock_probe.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

bool OthersCanLock(const std::string& path, int operation)
{
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    const bool locked = fd >= 0 && flock(fd, operation | LOCK_NB) == 0;
    if (fd >= 0)
        close(fd);
    return locked;
}
