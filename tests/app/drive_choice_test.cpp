// The drive chooser's rules: where the dialog starts, and the list.
#include "app/drive_choice.h"

#include "disk/sector_layer.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {
// One row: the command line, the MIRVEL_DRIVE value (null for unset) and the remembered path given
// to StartingDrivePath, and the path it must return.
struct StartCase {
    const char* name;
    const char* commandLine;
    const char* environment;  // nullptr: unset
    const char* remembered;
    std::string expected;
};

class StartingDriveTest : public testing::TestWithParam<StartCase> {
protected:
    // Unset after each case so that no value leaks into later tests.
    void TearDown() override { unsetenv("MIRVEL_DRIVE"); }
};

TEST_P(StartingDriveTest, followsTheOrderOfPrecedence)
{
    const StartCase& c = GetParam();
    // An empty value is still set; the emptyEnvironmentIsUnset case expects it to count as unset.
    if (c.environment != nullptr)
        setenv("MIRVEL_DRIVE", c.environment, 1);
    else
        unsetenv("MIRVEL_DRIVE");
    EXPECT_EQ(StartingDrivePath(c.commandLine, c.remembered), c.expected);
}

// Command line beats environment, which beats the remembered path; with all three empty the
// default drive path wins. Each case's name becomes its test's suffix.
INSTANTIATE_TEST_SUITE_P(
    Cases, StartingDriveTest,
    testing::Values(StartCase{"nothing", "", nullptr, "", DefaultDrivePath()},
                    StartCase{"rememberedOnly", "", nullptr, "/dev/sdb", "/dev/sdb"},
                    StartCase{"environmentBeatsRemembered", "", "/tmp/env.img", "/dev/sdb", "/tmp/env.img"},
                    StartCase{"emptyEnvironmentIsUnset", "", "", "/dev/sdb", "/dev/sdb"},
                    StartCase{"commandLineBeatsAll", "/tmp/cli.img", "/tmp/env.img", "/dev/sdb",
                              "/tmp/cli.img"}),
    [](const testing::TestParamInfo<StartCase>& info) { return std::string(info.param.name); });

// Listed drives show as the path with the description in brackets, then Other with an empty path;
// DriveChoiceIndex maps the empty path to Other and an unlisted path to -1.
TEST(DriveChoiceItemsTest, listsTheDrivesThenOther)
{
    const std::vector<DriveChoiceItem> items =
        DriveChoiceItems({{"/dev/fd0", "floppy drive"}, {"/dev/sdb", "USB floppy drive TEAC"}}, "/dev/sdb");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "/dev/fd0 (floppy drive)");
    EXPECT_EQ(items[1].text, "/dev/sdb (USB floppy drive TEAC)");
    EXPECT_EQ(items[2].text, kOtherDriveText);
    EXPECT_EQ(items[2].path, "");
    EXPECT_EQ(DriveChoiceIndex(items, "/dev/sdb"), 1);
    EXPECT_EQ(DriveChoiceIndex(items, ""), 2);
    EXPECT_EQ(DriveChoiceIndex(items, "/dev/fd1"), -1);
}

// A current path the system does not list comes first, shown as the bare path.
TEST(DriveChoiceItemsTest, aDriveTheSystemDoesNotListComesFirst)
{
    const std::vector<DriveChoiceItem> items =
        DriveChoiceItems({{"/dev/fd0", "floppy drive"}}, "/home/me/stand-in.img");
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(items[0].text, "/home/me/stand-in.img");
    EXPECT_EQ(items[0].path, "/home/me/stand-in.img");
    EXPECT_EQ(DriveChoiceIndex(items, "/home/me/stand-in.img"), 0);
}

TEST(DriveChoiceItemsTest, noDrivesLeavesTheDriveInUseAndOther)
{
    // Even with no listed drives, the drive in use and Other remain.
    const std::vector<DriveChoiceItem> items = DriveChoiceItems({}, "/dev/fd0");
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].path, "/dev/fd0");
    EXPECT_EQ(items[1].text, kOtherDriveText);
}
}  // namespace
