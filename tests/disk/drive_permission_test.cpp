/*
 * Tests the message shown when a drive cannot be opened for lack of rights. A DeviceRights filled
 * by hand describes the device node, its group and where the user stands, and PermissionDeniedText
 * turns it into a text that starts with the system's error, names the drive and chooses its advice
 * by the group and the user's membership. UdisksRefusalText words each outcome of asking udisks2
 * to open the drive, and RightsOf fills DeviceRights from a real file.
 */
#include "disk/drive_permission.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

namespace {
// Group floppy with mode 0660; the group flags are set by hand to agree with the mode, since
// nothing here derives them from it.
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

// The same mode as FloppyRights, but at /dev/sdb and in group disk.
DeviceRights UsbDriveRights()
{
    DeviceRights rights;
    rights.path = "/dev/sdb";
    rights.groupName = "disk";
    rights.groupMayRead = true;
    rights.groupMayWrite = true;
    rights.mode = 0660;
    return rights;
}

bool Has(const std::string& text, const std::string& part)
{
    return text.find(part) != std::string::npos;
}

// Whatever the drive, the message names it, says what udisks2 would do,
// and never advises the group that gives every disk of the machine.
TEST(DrivePermission, NamesTheDriveAndUdisksAndNeverTheDiskGroup)
{
    DeviceRights listedInDisk = UsbDriveRights();
    listedInDisk.userListedInGroup = true;
    DeviceRights floppyOfDisk = FloppyRights();
    floppyOfDisk.groupName = "disk";
    // Besides the two plain drives, a floppy node owned by disk and a user already listed in disk:
    // cases where advice about that group would otherwise fit.
    for (const DeviceRights& rights : {FloppyRights(), UsbDriveRights(), floppyOfDisk, listedInDisk}) {
        const std::string text = PermissionDeniedText(rights, "Permission denied");
        // rfind with position 0 only matches at the start, so this checks the text begins with the
        // error and then the drive's path.
        EXPECT_EQ(text.rfind("Permission denied: Mirvel needs the right to read and write " +
                                 rights.path + ".",
                             0),
                  0u)
            << text;
        EXPECT_TRUE(Has(text, "udisks2")) << text;
        EXPECT_FALSE(Has(text, "usermod -aG disk")) << text;
        EXPECT_FALSE(Has(text, "group \"disk\" have it")) << text;
    }
}

struct AdviceCase {
    const char* what;
    DeviceRights rights;
    const char* advice;  // a part the message must hold
};

TEST(DrivePermission, AdvisesTheFloppyGroupOnlyForFloppyDrives)
{
    DeviceRights listed = FloppyRights();
    // Listed in the group but the process does not carry it, which the message explains as a
    // membership added after the login.
    listed.userListedInGroup = true;
    DeviceRights floppyOfDisk = FloppyRights();
    floppyOfDisk.groupName = "disk";
    // The process is in the group and can read, yet the group may not write: the advice must still
    // ask for group write rights, and the message shows mode 0640.
    DeviceRights readOnlyGroup = FloppyRights();
    readOnlyGroup.processInGroup = true;
    readOnlyGroup.canRead = true;
    readOnlyGroup.groupMayWrite = false;
    readOnlyGroup.mode = 0640;
    const AdviceCase cases[] = {
        {"a floppy drive of the group floppy", FloppyRights(),
         "add you to the group \"floppy\", which gives floppy drives and nothing else "
         "(usermod -aG floppy "},
        {"a membership since the login", listed,
         "you were added to the group \"floppy\", which has the right, after you logged in: "
         "log out and in again"},
        {"a floppy drive of the group disk", floppyOfDisk,
         "let the group \"floppy\", which gives floppy drives and nothing else, read and write "
         "/dev/fd0, and to add you to it (the device's mode is 0660, its group \"disk\")"},
        {"a group that may only read", readOnlyGroup,
         "read and write /dev/fd0, and to add you to it (the device's mode is 0640"},
        {"a USB drive", UsbDriveRights(),
         "give you the right to this drive alone (the device's mode is 0660, its group \"disk\")"},
    };
    for (const AdviceCase& c : cases) {
        const std::string text = PermissionDeniedText(c.rights, "Permission denied");
        EXPECT_TRUE(Has(text, c.advice)) << c.what << ": " << text;
    }
}

TEST(DrivePermission, SaysWhyUdisksDidNotOpenTheDrive)
{
    struct Case {
        UdisksOpening::Outcome outcome;
        bool forWriting;
        const char* text;
    };
    // Refused puts udisks2's reason in brackets and Failed after a colon, while Dismissed and
    // Cancelled leave it out; forWriting chooses between "for reading" and "for reading and
    // writing".
    const Case cases[] = {
        {UdisksOpening::Outcome::Refused, false,
         "Permission denied: udisks2 did not let Mirvel open /dev/sdb for reading (Not authorized)."},
        {UdisksOpening::Outcome::Dismissed, true,
         "The request for permission to open /dev/sdb for reading and writing was dismissed: "
         "Mirvel did not open the drive."},
        {UdisksOpening::Outcome::Cancelled, true,
         "Mirvel stopped waiting for permission to open /dev/sdb for reading and writing."},
        {UdisksOpening::Outcome::Failed, false,
         "udisks2 could not open /dev/sdb for reading: Not authorized."},
    };
    for (const Case& c : cases) {
        UdisksOpening opening;
        opening.outcome = c.outcome;
        opening.reason = "Not authorized";
        const std::string text = UdisksRefusalText("/dev/sdb", c.forWriting, opening);
        EXPECT_TRUE(Has(text, c.text)) << text;
    }
}

TEST(DrivePermission, ReadsTheRightsOfARealFile)
{
    const std::string path = (std::filesystem::temp_directory_path() / "mirvel-rights-test").string();
    std::ofstream(path) << "x";
    // Owner read and write only, so the mode is exactly 0600 and groupMayRead must come out false.
    std::filesystem::permissions(path, std::filesystem::perms::owner_read |
                                           std::filesystem::perms::owner_write);
    const DeviceRights rights = RightsOf(path);
    std::remove(path.c_str());
    EXPECT_EQ(rights.path, path);
    // The test created the file, so it belongs to this user, and the checks expect its group to be
    // one the process is in.
    EXPECT_TRUE(rights.ownedByUser);
    EXPECT_TRUE(rights.processInGroup);
    EXPECT_TRUE(rights.canRead);
    EXPECT_EQ(rights.mode, 0600u);
    EXPECT_FALSE(rights.groupMayRead);
}
}  // namespace
