// Why the drive could not be opened when the system refused the rights, in
// words that say which right is missing and what to do about it, and why
// udisks2 did not open it where it was asked to.
#pragma once

#include "disk/udisks_open.h"

#include <string>

// What the process may do with a device, as far as its owner, group and mode
// tell.
struct DeviceRights {
    std::string path;
    std::string groupName;         // the device's group; empty when unknown
    bool ownedByUser = false;      // the process's user owns the device
    bool processInGroup = false;   // the group is among the process's groups
    bool userListedInGroup = false;  // the user is a member, maybe since the last login
    bool canRead = false;          // for this process, by the mode bits
    bool canWrite = false;
    bool groupMayRead = false;
    bool groupMayWrite = false;
    unsigned mode = 0;             // the permission bits
};

// The rights of the calling process on path.
DeviceRights RightsOf(const std::string& path);

// The message for a refused open of a drive with those rights, where
// udisks2 could not be asked: the system's text first ("Permission
// denied"), then what is missing and what to do.  It never advises a group
// that gives every disk of the machine ("disk"): for a floppy drive the
// group "floppy", which gives floppy drives alone; for any drive udisks2,
// which lets Mirvel ask for the person's permission.
std::string PermissionDeniedText(const DeviceRights& rights, const std::string& systemText);

// PermissionDeniedText(RightsOf(path), systemText).
std::string DrivePermissionText(const std::string& path, const std::string& systemText);

// The message for a drive that udisks2 did not open for reading
// (`forWriting` false) or for reading and writing: polkit refused, the
// person dismissed the request, the job stopped waiting, or udisks2
// failed.  `opening` is udisks2's answer, its reason already safe to show.
std::string UdisksRefusalText(const std::string& path, bool forWriting, const UdisksOpening& opening);
