#include "disk/drive_lock_posix.h"

#include <cerrno>
#include <sys/file.h>

bool LockDrive(int fd, DriveLockKind kind)
{
    const int operation = (kind == DriveLockKind::Exclusive ? LOCK_EX : LOCK_SH) | LOCK_NB;
    int result;
    do
        result = flock(fd, operation);
    while (result != 0 && errno == EINTR);
    if (result == 0)
        return true;
    // EWOULDBLOCK: someone holds the drive.  Anything else (ENOLCK, EINVAL
    // on a filesystem without flock) means no lock can be had at all; the
    // drive is then used as it always was.
    return errno != EWOULDBLOCK;
}
