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
    if (getegid() == group)
        return true;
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
    for (char** member = entry.gr_mem; member != nullptr && *member != nullptr; ++member)
        if (userName == *member)
            return true;
    return false;
}

std::string MissingRights(const DeviceRights& rights)
{
    if (!rights.canRead && !rights.canWrite)
        return "read and write";
    return rights.canRead ? "write" : "read";
}

std::string ModeText(unsigned mode)
{
    char text[8];
    std::snprintf(text, sizeof text, "%04o", mode & 07777u);
    return text;
}
}  // namespace

DeviceRights RightsOf(const std::string& path)
{
    DeviceRights rights;
    rights.path = path;
    struct stat status {};
    if (stat(path.c_str(), &status) != 0)
        return rights;
    rights.mode = status.st_mode & 07777u;
    rights.ownedByUser = status.st_uid == geteuid();
    rights.processInGroup = ProcessHasGroup(status.st_gid);
    rights.groupMayRead = (status.st_mode & S_IRGRP) != 0;
    rights.groupMayWrite = (status.st_mode & S_IWGRP) != 0;
    rights.canRead = access(path.c_str(), R_OK) == 0;
    rights.canWrite = access(path.c_str(), W_OK) == 0;
    if (const group* entry = getgrgid(status.st_gid)) {
        rights.groupName = entry->gr_name;
        rights.userListedInGroup = UserListedIn(*entry, UserName());
    }
    return rights;
}

std::string PermissionDeniedText(const DeviceRights& rights, const std::string& systemText)
{
    const std::string start = systemText + ": Mirvel needs the right to " + MissingRights(rights) +
                              " " + rights.path + ".";
    const bool groupWouldDo = rights.groupMayRead && (rights.groupMayWrite || rights.canWrite);
    if (!rights.groupName.empty() && !rights.processInGroup && groupWouldDo) {
        if (rights.userListedInGroup)
            return start + " You were added to the group \"" + rights.groupName +
                   "\", which has it, after you logged in: log out and in again.";
        return start + " The members of the group \"" + rights.groupName +
               "\" have it, and you are not one of them. Ask an administrator to add you "
               "(usermod -aG " + rights.groupName + " " + UserName() +
               "), then log out and in again.";
    }
    std::string where = " The device allows it neither to you nor to its group";
    if (!rights.groupName.empty())
        where += " \"" + rights.groupName + "\"";
    return start + where + " (mode " + ModeText(rights.mode) +
           "). Ask an administrator to give you the right, or run Mirvel as a user who has it.";
}

std::string DrivePermissionText(const std::string& path, const std::string& systemText)
{
    return PermissionDeniedText(RightsOf(path), systemText);
}
