#include "cli/command_line.h"

#include <gtest/gtest.h>

namespace {
struct GoodCase {
    const char* name;
    std::vector<std::string> arguments;
    CliAction action;
    std::string drive;
    std::string image;
};

void PrintTo(const GoodCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoodCommandLine : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodCommandLine, IsUnderstood)
{
    const CliParseResult result = ParseCommandLine(GetParam().arguments);
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.command.action, GetParam().action);
    EXPECT_EQ(result.command.drive, GetParam().drive);
    EXPECT_EQ(result.command.image, GetParam().image);
}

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
