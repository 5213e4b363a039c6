/*
 * Checks ParseCommandLine against tables of argument lists. Accepted lists must give the expected
 * action, drive and image, refused ones an exact error text, and batch lists their collected
 * options in order. Each parameterised suite names its generated tests after the case's name
 * field, and PrintTo keeps failure output to that name. The lists hold no program name, so the
 * first element is the command or an option.
 */
#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace {
// One accepted command line; drive and image stay empty where the case expects none, as for Help
// and Version.
struct GoodCase {
    const char* name;
    std::vector<std::string> arguments;
    CliAction action;
    std::string drive;
    std::string image;
};

// Found by gtest through argument-dependent lookup in this namespace; without it a failing case
// would print the struct's raw bytes.
void PrintTo(const GoodCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoodCommandLine : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, IsUnderstood)
{
    const CliParseResult result = ParseCommandLine(GetParam().arguments);
    // ASSERT stops on a refusal so the field checks below never read an unset command, and the
    // parser's error text is shown.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.command.action, GetParam().action);
    EXPECT_EQ(result.command.drive, GetParam().drive);
    EXPECT_EQ(result.command.image, GetParam().image);
}

// The cases fix the order rules: --drive may come before or after the image, a help or version
// option wins over the command wherever it stands, the earlier of the two wins, and after -- every
// argument is an image name even when it starts with dashes.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodCommandLine,
    testing::Values(GoodCase{"help", {"--help"}, CliAction::Help, "", ""},
                    GoodCase{"helpAfterCommand", {"read", "-h"}, CliAction::Help, "", ""},
                    GoodCase{"readImage", {"read", "a.img"}, CliAction::Read, "", "a.img"},
                    GoodCase{"driveBefore", {"read", "--drive", "/dev/sdb", "a.img"},
                             CliAction::Read, "/dev/sdb", "a.img"},
                    GoodCase{"driveAfter", {"read", "a.img", "--drive=/tmp/d"}, CliAction::Read,
                             "/tmp/d", "a.img"},
                    GoodCase{"dashDashAllowsDashName", {"read", "--", "-odd.img"},
                             CliAction::Read, "", "-odd.img"},
                    GoodCase{"writeImage", {"write", "a.cim"}, CliAction::Write, "", "a.cim"},
                    GoodCase{"writeWithDrive", {"write", "--drive=/dev/sdb", "a.img"},
                             CliAction::Write, "/dev/sdb", "a.img"},
                    GoodCase{"helpAfterWrite", {"write", "--help"}, CliAction::Help, "", ""},
                    GoodCase{"version", {"--version"}, CliAction::Version, "", ""},
                    GoodCase{"versionAfterCommand", {"read", "a.img", "--version"},
                             CliAction::Version, "", ""},
                    GoodCase{"firstOfHelpAndVersionCounts", {"--version", "--help"},
                             CliAction::Version, "", ""},
                    GoodCase{"dashDashAllowsVersionName", {"read", "--", "--version"},
                             CliAction::Read, "", "--version"}),
    [](const auto& info) { return std::string(info.param.name); });

// error holds the whole expected text, compared exactly.
struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadCommandLine : public testing::TestWithParam<BadCase> {};

TEST_P(BadCommandLine, IsRefusedWithAReason)
{
    const CliParseResult result = ParseCommandLine(GetParam().arguments);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, GetParam().error);
}

// emptyDriveValue shows that --drive= with nothing after the sign gets the same text as a --drive
// with no following argument.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadCommandLine,
    testing::Values(BadCase{"nothing", {}, "no command given"},
                    BadCase{"unknownCommand", {"copy", "a"}, "unknown command 'copy'"},
                    BadCase{"missingImage", {"read"}, "the IMAGE file is missing"},
                    BadCase{"twoImages", {"read", "a", "b"}, "only one IMAGE file may be given"},
                    BadCase{"driveWithoutPath", {"read", "a", "--drive"}, "--drive needs a path"},
                    BadCase{"noVerifyOnRead", {"read", "--no-verify", "a"},
                            "--no-verify belongs to the write command"},
                    BadCase{"emptyDriveValue", {"read", "a", "--drive="}, "--drive needs a path"},
                    BadCase{"unknownOption", {"read", "--fast", "a"}, "unknown option '--fast'"},
                    BadCase{"emptyImageName", {"read", ""}, "the IMAGE file name is empty"},
                    BadCase{"writeWithoutImage", {"write"}, "the IMAGE file is missing"},
                    BadCase{"writeTwoImages", {"write", "a", "b"}, "only one IMAGE file may be given"},
                    BadCase{"writeUnknownOption", {"write", "--yes", "a"}, "unknown option '--yes'"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace

namespace {
// One accepted batch line; kind and count hold what the parser sets when the option is absent, img
// and 0 in the defaults case.
struct BatchCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string into;
    std::vector<std::string> drives;
    std::string pattern;
    std::string kind;
    int count;
};

TEST(BatchCommandLine, TakesItsOptionsAndEveryDriveInOrder)
{
    // largestCount sits on the upper bound: 1000000 is accepted, while 1000001 in the next test is
    // refused.
    const BatchCase cases[] = {
        {"defaults", {"batch", "--into", "box"}, "box", {}, "", "img", 0},
        {"twoDrives", {"batch", "--drive", "/dev/fd0", "--into=box", "--drive=/dev/sdb"}, "box",
         {"/dev/fd0", "/dev/sdb"}, "", "img", 0},
        {"everyOption", {"batch", "--into", "b", "--name", "{label}-{n}", "--kind", "cim", "--count", "40"}, "b",
         {}, "{label}-{n}", "cim", 40},
        {"largestCount", {"batch", "--into", "b", "--count=1000000"}, "b", {}, "", "img", 1000000},
    };
    for (const BatchCase& c : cases) {
        const CliParseResult result = ParseCommandLine(c.arguments);
        // Every message carries the case name because this loop makes all cases a single test.
        ASSERT_TRUE(result.ok) << c.name << ": " << result.error;
        EXPECT_EQ(result.command.action, CliAction::Batch) << c.name;
        EXPECT_EQ(result.command.into, c.into) << c.name;
        EXPECT_EQ(result.command.drives, c.drives) << c.name;
        EXPECT_EQ(result.command.namePattern, c.pattern) << c.name;
        EXPECT_EQ(result.command.kind, c.kind) << c.name;
        EXPECT_EQ(result.command.count, c.count) << c.name;
    }
}

TEST(BatchCommandLine, RefusesWhatDoesNotFit)
{
    // Each reason need only appear somewhere in the error, found with find, unlike the exact
    // comparison in BadCommandLine.
    const std::pair<std::vector<std::string>, const char*> cases[] = {
        {{"batch"}, "needs --into"},
        {{"batch", "--into"}, "--into needs a folder"},
        {{"batch", "--into", "b", "--count", "1000001"}, "--count needs a number"},
        {{"batch", "--into", "b", "--count", "-1"}, "--count needs a number"},
        {{"batch", "--into", "b", "--kind", "IMG"}, "--kind needs img, cim or exe"},
        {{"batch", "--into", "b", "--map", "m"}, "belong to the read command"},
        {{"write", "--count", "3", "a.img"}, "--count belongs to the batch command"},
        {{"hash", "--name=x", "a.img"}, "--name belongs to the batch command"},
    };
    for (const auto& [arguments, reason] : cases) {
        const CliParseResult result = ParseCommandLine(arguments);
        EXPECT_FALSE(result.ok) << reason;
        EXPECT_NE(result.error.find(reason), std::string::npos) << result.error;
    }
}
}  // namespace
