/*
 * Works out what the calling process may do with a device, from stat's owner, group and mode, from
 * access() and from the group database, and turns that into messages about a refused open.
 * RightsOf gathers the facts. PermissionDeniedText names the missing right and adds one
 * alternative from OtherWay, whose cases are tried in a fixed order. UdisksRefusalText words each
 * answer udisks2 can give.
 */
#include "disk/drive_permission.h"

#include <cstdio>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace {
std::string UserName()
{
    if (const passwd* user = getpwuid(geteuid()))
        return user->pw_name;
    return "your user";
}

bool ProcessHasGroup(gid_t group)
{
    // Checked on its own because POSIX leaves open whether getgroups includes the effective group.
    if (getegid() == group)
        return true;
    // A count of 0 asks only how many groups there are. The second call may return fewer, or -1,
    // so the loop goes by `got`; with -1 it does nothing.
    const int count = getgroups(0, nullptr);
    if (count <= 0)
        return false;
    std::vector<gid_t> groups(static_cast<std::size_t>(count));
    const int got = getgroups(count, groups.data());
    for (int i = 0; i < got; ++i)
        if (groups[static_cast<std::size_t>(i)] == group)
            return true;
    return false;
}

bool UserListedIn(const group& entry, const std::string& userName)
{
    // gr_mem is a null-terminated list; the outer null check covers an entry that has no list at
    // all.
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member)
        if (userName == *member)
            return true;
    return false;
}

std::string MissingRights(const DeviceRights& rights)
{
    // For example, canRead false and canWrite true gives "read".
    if (!rights.canRead && !rights.canWrite)
        return "read and write";
    return rights.canRead ? "write" : "read";
}

std::string ModeText(unsigned mode)
{
    char text[8];
    // Only the low 12 bits, as four octal digits: mode 0660 gives "0660", which fits the 8-byte
    // buffer.
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}
bool IsFloppyDevice(const std::string& path)
{
    // Goes by the path's prefix alone: "/dev/fd0" matches, while a drive under another name such
    // as /dev/sdb does not.
    return path.rfind("/dev/fd", 0) == 0;
}

// The group that gives floppy drives and nothing else.
constexpr const char* kFloppyGroup = "floppy";

bool GroupWouldDo(const DeviceRights& rights)
{
    // Joining the group helps only if the group may read and either the group may write or the
    // process can already write. For example, mode 0640 with no write right gives false.
    return !rights.groupName.empty() && rights.groupMayRead &&
           (rights.groupMayWrite || rights.canWrite);
}

std::string OwnershipText(const DeviceRights& rights)
{
    std::string text = "the device's mode is " + ModeText(rights.mode);
    if (!rights.groupName.empty())
        text += ", its group \"" + rights.groupName + "\"";
    return text;
}

// What else than udisks2 gives the right: a new login where the user was
// added to a group that has it; for a floppy drive the group "floppy"; for
// another drive a right of its own, never a group that gives every disk of
// the machine.
std::string OtherWay(const DeviceRights& rights)
{
    // Tried first: the group database lists the user, but the running process lacks the group,
    // which points to membership added since login.
    if (GroupWouldDo(rights) && !rights.processInGroup && rights.userListedInGroup)
        return " Or: you were added to the group \"" + rights.groupName +
               "\", which has the right, after you logged in: log out and in again.";
    // Joining "floppy" is advised only when that is the device's own group.
    if (GroupWouldDo(rights) && !rights.processInGroup && rights.groupName == kFloppyGroup)
        return std::string(" Or ask an administrator to add you to the group \"") + kFloppyGroup +
               "\", which gives floppy drives and nothing else (usermod -aG " + kFloppyGroup +
               " " + UserName() + "), then log out and in again.";
    // A floppy device whose group would not do: the group "floppy" has to be given the device
    // first.
    if (IsFloppyDevice(rights.path))
        return std::string(" Or ask an administrator to let the group \"") + kFloppyGroup +
               "\", which gives floppy drives and nothing else, read and write " + rights.path +
               ", and to add you to it (" + OwnershipText(rights) + ").";
    return " Or ask an administrator to give you the right to this drive alone (" +
           OwnershipText(rights) + ").";
}

std::string AccessText(bool forWriting)
{
    return forWriting ? "reading and writing" : "reading";
}
}  // namespace

DeviceRights RightsOf(const std::string& path)
{
    DeviceRights rights;
    rights.path = path;
    struct stat status {};
    // When stat fails, every right stays false, the mode stays 0 and the group name stays empty,
    // so the message asks for "read and write".
    if (stat(path.c_str(), &status) != 0)
        return rights;
    rights.mode = status.st_mode & 07777u;
    rights.ownedByUser = status.st_uid == geteuid();
    rights.processInGroup = ProcessHasGroup(status.st_gid);
    rights.groupMayRead = (status.st_mode & S_IRGRP) != 0;
    rights.groupMayWrite = (status.st_mode & S_IWGRP) != 0;
    // access() judges by the real user and group IDs, while ownedByUser and processInGroup use the
    // effective ones.
    rights.canRead = access(path.c_str(), R_OK) == 0;
    rights.canWrite = access(path.c_str(), W_OK) == 0;
    // A gid with no entry leaves groupName empty, which GroupWouldDo then rejects.
    if (const group* entry = getgrgid(status.st_gid)) {
        rights.groupName = entry->gr_name;
        rights.userListedInGroup = UserListedIn(*entry, UserName());
    }
    return rights;
}

std::string PermissionDeniedText(const DeviceRights& rights, const std::string& systemText)
{
    return systemText + ": Mirvel needs the right to " + MissingRights(rights) + " " +
           rights.path + ". udisks2, the desktop's disk service, would let Mirvel ask for your "
           "permission, but it is not running or does not know this drive: install or start "
           "udisks2." + OtherWay(rights);
}

std::string UdisksRefusalText(const std::string& path, bool forWriting, const UdisksOpening& opening)
{
    const std::string access = AccessText(forWriting);
    switch (opening.outcome) {
    case UdisksOpening::Outcome::Refused:
        return "Permission denied: udisks2 did not let Mirvel open " + path + " for " + access +
               " (" + opening.reason + "). Who may is decided by polkit's rules for "
               "org.freedesktop.udisks2.open-device; ask an administrator.";
    case UdisksOpening::Outcome::Dismissed:
        return "The request for permission to open " + path + " for " + access +
               " was dismissed: Mirvel did not open the drive.";
    case UdisksOpening::Outcome::Cancelled:
        return "Mirvel stopped waiting for permission to open " + path + " for " + access + ".";
    case UdisksOpening::Outcome::Unavailable:
    case UdisksOpening::Outcome::Failed:
    case UdisksOpening::Outcome::Opened:
        break;
    }
    // Unavailable, Failed and Opened all share this text, which carries udisks2's own reason.
    return "udisks2 could not open " + path + " for " + access + ": " + opening.reason + ".";
}

std::string DrivePermissionText(const std::string& path, const std::string& systemText)
{
    return PermissionDeniedText(RightsOf(path), systemText);
}
