/*
 * Table-driven tests of ParseSfxCommandLine. Each GoodCase gives an argument list and the action,
 * drive, yes flag and extract path the parse must yield. Each BadCase gives an argument list the
 * parse must refuse, with the exact error text. The PrintTo overloads and the name lambdas make
 * googletest report every case by its name field. The good cases also fix precedence: --help, -h
 * or --version gives its action even next to arguments that would be refused on their own.
 */
#include "sfx/sfx_command_line.h"

#include <gtest/gtest.h>

namespace {
// One accepted command line and every field of the command it must give. An empty string or false
// means the option was absent; for example, no arguments at all gives Write with no drive.
struct GoodCase {
    const char* name;
    std::vector<std::string> arguments;
    SfxAction action;
    std::string drive;
    bool assumeYes;
    std::string extractPath;
};

// Found by argument-dependent lookup, so googletest prints a failing parameter as its name rather
// than as a dump of the struct's bytes.
void PrintTo(const GoodCase& c, std::ostream* os)
{
    *os << c.name;
}

class GoodSfxCommandLine : public testing::TestWithParam<GoodCase> {};

TEST_P(GoodSfxCommandLine, IsUnderstood)
{
    const SfxParseResult result = ParseSfxCommandLine(GetParam().arguments);
    // ASSERT stops the case on a refused line and prints the parser's reason, so the field checks
    // below never read the command of a failed parse.
    ASSERT_TRUE(result.ok) << result.error;
    EXPECT_EQ(result.command.action, GetParam().action);
    EXPECT_EQ(result.command.drive, GetParam().drive);
    EXPECT_EQ(result.command.assumeYes, GetParam().assumeYes);
    EXPECT_EQ(result.command.extractPath, GetParam().extractPath);
}

// The last argument names each instantiated test after its case, so names must be unique
// identifiers. The equals forms show that --drive=path and --extract=file are taken like their
// two-argument forms, and that -y counts as --yes.
INSTANTIATE_TEST_SUITE_P(
    Cases, GoodSfxCommandLine,
    testing::Values(GoodCase{"nothingWritesAfterAsking", {}, SfxAction::Write, "", false, ""},
                    GoodCase{"help", {"--help"}, SfxAction::Help, "", false, ""},
                    GoodCase{"helpWinsOverErrors", {"--bogus", "-h"}, SfxAction::Help, "", false, ""},
                    GoodCase{"version", {"--version"}, SfxAction::Version, "", false, ""},
                    GoodCase{"versionWinsOverErrors", {"--extract", "--version"},
                             SfxAction::Version, "", false, ""},
                    GoodCase{"driveAndYes", {"--drive", "/dev/sdb", "--yes"}, SfxAction::Write,
                             "/dev/sdb", true, ""},
                    GoodCase{"driveWithEquals", {"-y", "--drive=d.bin"}, SfxAction::Write, "d.bin",
                             true, ""},
                    GoodCase{"extract", {"--extract", "disk.img"}, SfxAction::Extract, "", false,
                             "disk.img"},
                    GoodCase{"extractWithEquals", {"--extract=disk.img"}, SfxAction::Extract, "",
                             false, "disk.img"}),
    [](const auto& info) { return std::string(info.param.name); });

// One refused command line and the exact error text the parser must give for it.
struct BadCase {
    const char* name;
    std::vector<std::string> arguments;
    std::string error;
};

void PrintTo(const BadCase& c, std::ostream* os)
{
    *os << c.name;
}

class BadSfxCommandLine : public testing::TestWithParam<BadCase> {};

// Only ok and the error text are checked; the command's fields are left unchecked for a refused
// line.
TEST_P(BadSfxCommandLine, IsRefusedWithAReason)
{
    const SfxParseResult result = ParseSfxCommandLine(GetParam().arguments);
    EXPECT_FALSE(result.ok);
    EXPECT_EQ(result.error, GetParam().error);
}

// The error text is matched whole. An empty value after --drive= is refused like a missing one,
// and --extract is refused together with --drive or --yes in either order, and together with
// --no-verify.
INSTANTIATE_TEST_SUITE_P(
    Cases, BadSfxCommandLine,
    testing::Values(BadCase{"unknownOption", {"--force"}, "unknown option '--force'"},
                    BadCase{"operand", {"disk.img"}, "unexpected argument 'disk.img'"},
                    BadCase{"driveWithoutPath", {"--drive"}, "--drive needs a path"},
                    BadCase{"emptyDrive", {"--drive="}, "--drive needs a path"},
                    BadCase{"extractWithoutFile", {"--extract"}, "--extract needs a file name"},
                    BadCase{"extractWithDrive", {"--extract", "a.img", "--drive", "d"},
                            "--extract touches no drive; it cannot go with --drive or --yes"},
                    BadCase{"extractWithYes", {"--yes", "--extract", "a.img"},
                            "--extract touches no drive; it cannot go with --drive or --yes"},
                    BadCase{"extractWithNoVerify", {"--extract", "a.img", "--no-verify"},
                            "--extract writes no disk; it cannot go with --no-verify"}),
    [](const auto& info) { return std::string(info.param.name); });
}  // namespace
