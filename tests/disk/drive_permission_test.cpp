#include "disk/drive_permission.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
DeviceRights FloppyRights()
{
    DeviceRights rights;
    rights.path = "/dev/fd0";
    rights.groupName = "floppy";
    rights.groupMayRead = true;
    rights.groupMayWrite = true;
    rights.mode = 0660;
    return rights;
}

TEST(DrivePermission, NamesTheGroupTheUserLacks)
{
    const std::string text = PermissionDeniedText(FloppyRights(), "Permission denied");
    EXPECT_EQ(text.rfind("Permission denied: Mirvel needs the right to read and write /dev/fd0.", 0), 0u)
        << text;
    EXPECT_NE(text.find("group \"floppy\""), std::string::npos) << text;
    EXPECT_NE(text.find("usermod -aG floppy "), std::string::npos) << text;
}

TEST(DrivePermission, AMembershipSinceTheLoginAsksForANewLogin)
{
    DeviceRights rights = FloppyRights();
    rights.userListedInGroup = true;
    const std::string text = PermissionDeniedText(rights, "Permission denied");
    EXPECT_NE(text.find("You were added to the group \"floppy\""), std::string::npos) << text;
    EXPECT_NE(text.find("log out and in again"), std::string::npos) << text;
}

TEST(DrivePermission, AWriteRightNobodyHasIsNamedWithTheMode)
{
    DeviceRights rights = FloppyRights();
    rights.processInGroup = true;
    rights.canRead = true;
    rights.groupMayWrite = false;
    rights.groupName = "disk";
    rights.mode = 0640;
    const std::string text = PermissionDeniedText(rights, "Permission denied");
    EXPECT_EQ(text.rfind("Permission denied: Mirvel needs the right to write /dev/fd0.", 0), 0u) << text;
    EXPECT_NE(text.find("neither to you nor to its group \"disk\" (mode 0640)"), std::string::npos)
        << text;
}

TEST(DrivePermission, ReadsTheRightsOfARealFile)
{
    const std::string path = (std::filesystem::temp_directory_path() / "mirvel-rights-test").string();
    std::ofstream(path) << "x";
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    const DeviceRights rights = RightsOf(path);
    std::remove(path.c_str());
    EXPECT_EQ(rights.path, path);
    EXPECT_TRUE(rights.ownedByUser);
    EXPECT_TRUE(rights.processInGroup);
    EXPECT_TRUE(rights.canRead);
    EXPECT_EQ(rights.mode, 0600u);
    EXPECT_FALSE(rights.groupMayRead);
}
}  // namespace
