/*
 * Tests the handling of the drive option on a command line. TakeDriveOption looks at the argument
 * at one index and, for --drive PATH or --drive=PATH, stores the path and moves the index.
 * SplitDriveOptions runs over a whole argument list and keeps everything else in order.
 * ResolveDrivePath chooses between the option, the MIRVEL_DRIVE environment variable, a remembered
 * drive and /dev/fd0, and DriveDisplayName shortens a drive letter's device path to the letter.
 */
#include "disk/drive_option.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <utility>

namespace {
struct TakeCase {
    const char* name;
    std::vector<std::string> arguments;
    // Index handed to TakeDriveOption; the call may move it.
    std::size_t index;
    DriveOptionTake result;
    std::string drive;       // after the call; "kept" when nothing was taken
    std::size_t indexAfter;  // where the caller goes on from
};

void PrintTo(const TakeCase& c, std::ostream* os)
{
    *os << c.name;
}

class TakeDriveOptionCase : public testing::TestWithParam<TakeCase> {};

TEST_P(TakeDriveOptionCase, TakesOnlyADriveWithItsPath)
{
    const TakeCase& c = GetParam();
    // Copies, since TakeDriveOption changes both through references and the case then compares
    // where they end up.
    std::size_t index = c.index;
    std::string drive = "kept";
    EXPECT_EQ(TakeDriveOption(c.arguments, index, drive), c.result);
    EXPECT_EQ(drive, c.drive);
    EXPECT_EQ(index, c.indexAfter);
}

// A separate path leaves the index on the path's own argument (0 → 1), a joined path leaves it
// alone. Whatever follows --drive is the path, dashes and all; only the exact name --drive counts,
// and an empty or absent path is refused without moving the index or touching drive.
INSTANTIATE_TEST_SUITE_P(
    Cases, TakeDriveOptionCase,
    testing::Values(
        TakeCase{"separatePath", {"--drive", "/dev/sdb", "x"}, 0, DriveOptionTake::Taken,
                 "/dev/sdb", 1},
        TakeCase{"joinedPath", {"x", "--drive=/tmp/d"}, 1, DriveOptionTake::Taken, "/tmp/d", 1},
        TakeCase{"pathThatLooksLikeAnOption", {"--drive", "--yes"}, 0, DriveOptionTake::Taken,
                 "--yes", 1},
        TakeCase{"driveLetter", {"--drive", "B:"}, 0, DriveOptionTake::Taken, "B:", 1},
        TakeCase{"noPathAtTheEnd", {"a", "--drive"}, 1, DriveOptionTake::MissingPath, "kept", 1},
        TakeCase{"emptySeparatePath", {"--drive", ""}, 0, DriveOptionTake::MissingPath, "kept", 0},
        TakeCase{"emptyJoinedPath", {"--drive="}, 0, DriveOptionTake::MissingPath, "kept", 0},
        TakeCase{"otherOption", {"--yes"}, 0, DriveOptionTake::NotDriveOption, "kept", 0},
        TakeCase{"longerName", {"--drives", "x"}, 0, DriveOptionTake::NotDriveOption, "kept", 0},
        TakeCase{"singleDash", {"-drive", "x"}, 0, DriveOptionTake::NotDriveOption, "kept", 0},
        TakeCase{"operand", {"drive"}, 0, DriveOptionTake::NotDriveOption, "kept", 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(SplitDriveOptions, KeepsEveryOtherArgumentInOrderAndTheLastDriveCounts)
{
    // --drive=/b overrides the earlier /a; after -- every word is an operand, so --drive /c is
    // kept as two plain arguments.
    const DriveOptionSplit split =
        SplitDriveOptions({"--help", "--drive", "/a", "x", "--drive=/b", "--", "--drive", "/c"});
    ASSERT_TRUE(split.ok);
    EXPECT_EQ(split.drive, "/b");
    EXPECT_EQ(split.others,
              (std::vector<std::string>{"--help", "x", "--", "--drive", "/c"}));
}

TEST(SplitDriveOptions, RefusesADriveWithoutPath)
{
    EXPECT_FALSE(SplitDriveOptions({"--drive"}).ok);
    // One empty joined path fails the whole split even though a good --drive follows it.
    EXPECT_FALSE(SplitDriveOptions({"--drive=", "--drive", "/a"}).ok);
    EXPECT_TRUE(SplitDriveOptions({}).ok);
}

TEST(ResolveDrivePath, CommandLineThenEnvironmentThenDefault)
{
    setenv("MIRVEL_DRIVE", "/from/environment", 1);
    EXPECT_EQ(ResolveDrivePath("/from/option"), "/from/option");
    EXPECT_EQ(ResolveDrivePath(""), "/from/environment");
    // An empty variable counts as none and falls through to /dev/fd0.
    setenv("MIRVEL_DRIVE", "", 1);
    EXPECT_EQ(ResolveDrivePath(""), "/dev/fd0");
    // Unset here so no later test in the process sees the variable.
    unsetenv("MIRVEL_DRIVE");
    EXPECT_EQ(ResolveDrivePath(""), "/dev/fd0");
}

// A dialog's remembered drive comes after the command line and the
// environment, before the platform's drive.
TEST(ResolveDrivePath, RememberedDriveComesBeforeTheDefaultOnly)
{
    setenv("MIRVEL_DRIVE", "/from/environment", 1);
    EXPECT_EQ(ResolveDrivePath("/from/option", "/remembered"), "/from/option");
    EXPECT_EQ(ResolveDrivePath("", "/remembered"), "/from/environment");
    unsetenv("MIRVEL_DRIVE");
    EXPECT_EQ(ResolveDrivePath("", "/remembered"), "/remembered");
    // An empty remembered drive is passed over like none.
    EXPECT_EQ(ResolveDrivePath("", ""), "/dev/fd0");
}

// Messages name a drive letter's volume by its letter; every other path,
// "\\.\PhysicalDrive1" among them, stays as it is.
TEST(DriveDisplayName, NamesALettersVolumeByItsLetter)
{
    const std::pair<const char*, const char*> cases[] = {
        {"\\\\.\\A:", "A:"},
        {"\\\\.\\b:", "B:"},
        {"\\\\.\\PhysicalDrive1", "\\\\.\\PhysicalDrive1"},
        {"\\\\.\\1:", "\\\\.\\1:"},
        {"\\\\.\\A:\\", "\\\\.\\A:\\"},
        {"/dev/fd0", "/dev/fd0"},
        {"A:", "A:"},
        {"", ""},
    };
    for (const auto& [path, shown] : cases)
        EXPECT_EQ(DriveDisplayName(path), shown) << path;
}
}  // namespace
