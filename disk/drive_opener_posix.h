// How the POSIX backend opens its drive's path.  Directly, as any file;
// where the system refuses the rights to a block device (EACCES, EPERM),
// through udisks2 (disk/udisks_open.h), which asks polkit and hands over a
// descriptor: from then on every open of that drive goes that way.  Each
// open asks for the least its purpose needs.
#pragma once

#include "disk/permission_request.h"

#include <array>
#include <string>

// What a descriptor is opened for.
enum class DrivePurpose {
    Read,           // transfers from the drive: read-only
    Write,          // transfers both ways: read-write
    ChangeFormat,   // ioctls that set the drive's format, which need writing rights
    DropCaches,     // ioctls that drop the drive's caches: writing rights where
                    // the job has them anyway, else none (the ioctl is then refused,
                    // harmlessly)
    ReadPastCaches, // read-only, past the system's caches (O_DIRECT)
};

class DriveOpener {
public:
    explicit DriveOpener(std::string path) : m_path(std::move(path)) {}
    ~DriveOpener() { CloseKept(); }
    DriveOpener(const DriveOpener&) = delete;
    DriveOpener& operator=(const DriveOpener&) = delete;

    // A new descriptor of the drive for `purpose` (close-on-exec), or -1
    // with errno set.  Through udisks2, `request` says how much the job
    // needs and hears of the wait; after a refusal, a dismissal or a
    // failure of udisks2 itself, Refusal() says why in a person's words.
    int Open(DrivePurpose purpose, const PermissionRequest& request);

    // Why the last Open that went through udisks2 failed; empty after a
    // direct open, which leaves errno to tell.
    const std::string& Refusal() const { return m_refusal; }

    // Closes what udisks2 handed over for the drive's ioctls and reads past
    // its caches, kept so that a rescue does not ask again for every
    // sector it tries; called when the drive is closed.
    void CloseKept();

private:
    int OpenDirectly(DrivePurpose purpose) const;
    int OpenViaUdisks(DrivePurpose purpose, const PermissionRequest& request);
    int AskUdisks(DrivePurpose purpose, const PermissionRequest& request);
    int Deny(int error, std::string refusal);

    const std::string m_path;
    bool m_throughUdisks = false;
    std::array<int, 5> m_kept{-1, -1, -1, -1, -1};
    std::string m_refusal;
    // Not 0 once udisks2 could not be asked, or said no: the same answer,
    // this errno and text, from now on.
    int m_deniedErrno = 0;
    std::string m_deniedText;
};
