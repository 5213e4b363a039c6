// The drive chooser's list.
#include "dialog/drive_choice.h"

#include <gtest/gtest.h>

namespace {

TEST(DriveChoiceItemsTest, listsTheDrivesThenOther)
{
    // The drive in use is already among the listed drives, so it is not added again. That gives
    // two drive items and the trailing Other item, three in all, and each drive's text is its path
    // followed by its description in parentheses.
    const std::vector<DriveChoiceItem> items =
        DriveChoiceItems({{"/dev/fd0", "floppy drive"}, {"/dev/sdb", "USB floppy drive TEAC"}}, "/dev/sdb");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "/dev/fd0 (floppy drive)");
    EXPECT_EQ(items[1].text, "/dev/sdb (USB floppy drive TEAC)");
    EXPECT_EQ(items[2].text, kOtherDriveText);
    EXPECT_EQ(items[2].path, "");
    // DriveChoiceIndex matches by path. The Other item's empty path matches "", and a path with no
    // item gives -1.
    EXPECT_EQ(DriveChoiceIndex(items, "/dev/sdb"), 1);
    EXPECT_EQ(DriveChoiceIndex(items, ""), 2);
    EXPECT_EQ(DriveChoiceIndex(items, "/dev/fd1"), -1);
}

TEST(DriveChoiceItemsTest, aDriveTheSystemDoesNotListComesFirst)
{
    // A drive in use that the system does not list goes in front, shown as its bare path. So one
    // listed drive, it and Other make three.
    const std::vector<DriveChoiceItem> items =
        DriveChoiceItems({{"/dev/fd0", "floppy drive"}}, "/home/me/stand-in.img");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "/home/me/stand-in.img");
    EXPECT_EQ(items[0].path, "/home/me/stand-in.img");
    EXPECT_EQ(DriveChoiceIndex(items, "/home/me/stand-in.img"), 0);
}

TEST(DriveChoiceItemsTest, noDrivesLeavesTheDriveInUseAndOther)
{
    // With no drives listed, the drive in use still gets its own item ahead of Other.
    const std::vector<DriveChoiceItem> items = DriveChoiceItems({}, "/dev/fd0");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, "/dev/fd0");
    EXPECT_EQ(items[1].text, kOtherDriveText);
}
}  // namespace
