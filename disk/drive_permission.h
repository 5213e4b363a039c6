// Why the drive could not be opened when the system refused the rights, in
// words that say which group or right is missing and what to do about it.
#pragma once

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

// The message for a refused open of a drive with those rights: the system's
// text first ("Permission denied"), then what is missing and what to do.
std::string PermissionDeniedText(const DeviceRights& rights, const std::string& systemText);

// PermissionDeniedText(RightsOf(path), systemText).
std::string DrivePermissionText(const std::string& path, const std::string& systemText);
