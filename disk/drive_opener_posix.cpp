#include "disk/drive_opener_posix.h"

#include "disk/drive_permission.h"
#include "disk/udisks_open.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
int OpenFlags(DrivePurpose purpose)
{
    switch (purpose) {
    case DrivePurpose::Read:
        return O_RDONLY;
    case DrivePurpose::Write:
        return O_RDWR;
    case DrivePurpose::ChangeFormat:
    case DrivePurpose::DropCaches:
        // Linux opens a block device with both access bits set for ioctls
        // alone, without waiting for a disk.
        return O_ACCMODE | O_NONBLOCK;
    case DrivePurpose::ReadPastCaches:
        return O_RDONLY | O_DIRECT;
    }
    return O_RDONLY;
}

bool NeedsWriting(DrivePurpose purpose, const PermissionRequest& request)
{
    return purpose == DrivePurpose::Write || purpose == DrivePurpose::ChangeFormat ||
           (purpose == DrivePurpose::DropCaches && request.forWriting);
}

// The flags udisks2 passes on to its own open(); the access mode travels
// apart.
int UdisksFlags(DrivePurpose purpose)
{
    return OpenFlags(purpose) & ~O_ACCMODE;
}

bool RefusedForRights(int error)
{
    return error == EACCES || error == EPERM;
}

bool IsBlockDevicePath(const std::string& path)
{
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISBLK(info.st_mode);
}

// Descriptors asked for the same purpose again are copies of the one kept.
bool Kept(DrivePurpose purpose)
{
    return purpose != DrivePurpose::Read && purpose != DrivePurpose::Write;
}

// udisks2 reports the system's text of its own failed open(); the ones the
// backend has words of its own for travel on as their errno.
int ErrnoOfUdisksFailure(const std::string& reason)
{
    for (int error : {ENXIO, ENOMEDIUM, EBUSY, EROFS})
        if (reason.find(std::strerror(error)) != std::string::npos)
            return error;
    return 0;
}
}  // namespace

int DriveOpener::OpenDirectly(DrivePurpose purpose) const
{
    int fd;
    do
        fd = open(m_path.c_str(), OpenFlags(purpose) | O_CLOEXEC);
    while (fd < 0 && errno == EINTR);
    return fd;
}

int DriveOpener::Open(DrivePurpose purpose, const PermissionRequest& request)
{
    m_refusal.clear();
    if (!m_throughUdisks) {
        const int fd = OpenDirectly(purpose);
        if (fd >= 0 || !RefusedForRights(errno) || !IsBlockDevicePath(m_path))
            return fd;
    }
    return OpenViaUdisks(purpose, request);
}

int DriveOpener::OpenViaUdisks(DrivePurpose purpose, const PermissionRequest& request)
{
    const auto slot = static_cast<std::size_t>(purpose);
    if (Kept(purpose) && m_kept[slot] >= 0)
        return fcntl(m_kept[slot], F_DUPFD_CLOEXEC, 0);
    const int fd = AskUdisks(purpose, request);
    if (fd < 0 || !Kept(purpose))
        return fd;
    m_kept[slot] = fd;
    return fcntl(fd, F_DUPFD_CLOEXEC, 0);
}

// Where udisks2 cannot be asked, the system's refusal (EACCES) stands, so
// that the backend's message for it applies; once udisks2 answered, what it
// says is the answer.  A refusal, a dismissal or a job that stopped waiting
// is the answer for the rest of the drive's life: the person is never asked
// twice by one job.
int DriveOpener::AskUdisks(DrivePurpose purpose, const PermissionRequest& request)
{
    if (m_deniedErrno != 0) {
        m_refusal = m_deniedText;
        errno = m_deniedErrno;
        return -1;
    }
    const int systemError = errno;
    const bool writing = NeedsWriting(purpose, request);
    // Only the first request can keep the person waiting: polkit keeps a
    // granted permission for a while (auth_admin_keep) for the later ones.
    bool asked = false;
    UdisksWait wait;
    wait.stillWanted = request.stillWanted;
    if (!m_throughUdisks && request.asking)
        wait.asking = [&] {
            asked = true;
            request.asking(m_path);
        };
    const UdisksOpening opening = ::OpenThroughUdisks(
        m_path, writing ? UdisksAccess::ReadWrite : UdisksAccess::Read, UdisksFlags(purpose), wait);
    if (asked && request.answered)
        request.answered();
    using Outcome = UdisksOpening::Outcome;
    switch (opening.outcome) {
    case Outcome::Opened:
        m_throughUdisks = true;
        return opening.fd;
    case Outcome::Unavailable:
        if (!m_throughUdisks)
            return Deny(systemError, {});
        break;
    case Outcome::Failed:
        if (const int error = ErrnoOfUdisksFailure(opening.reason); error != 0) {
            errno = error;
            return -1;
        }
        m_refusal = UdisksRefusalText(m_path, writing, opening);
        errno = EIO;
        return -1;
    case Outcome::Refused:
    case Outcome::Dismissed:
    case Outcome::Cancelled:
        break;
    }
    return Deny(opening.outcome == Outcome::Cancelled ? ECANCELED : EACCES,
                UdisksRefusalText(m_path, writing, opening));
}

int DriveOpener::Deny(int error, std::string refusal)
{
    m_deniedErrno = error;
    m_deniedText = std::move(refusal);
    m_refusal = m_deniedText;
    errno = error;
    return -1;
}

void DriveOpener::CloseKept()
{
    for (int& fd : m_kept) {
        if (fd >= 0)
            close(fd);
        fd = -1;
    }
}
