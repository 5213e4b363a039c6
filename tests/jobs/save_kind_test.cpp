/*
 * Checks ApplySaveExtensionRule against a table of save paths. In each case both flags must end at
 * the table's values, and only a lowercase .cim or .exe ending on the file name itself sets them.
 */
#include "jobs/save_kind.h"
#include "tests/support/recording_context.h"

#include <gtest/gtest.h>

namespace {
struct ExtensionCase {
    const char* name;
    const char* path;
    int compressed;
    int selfExtract;
};

void PrintTo(const ExtensionCase& c, std::ostream* os)
{
    *os << c.name;
}

// The last dot of the file name decides, so disk.exe.img is raw, and a dot that appears only in a
// directory name counts for nothing.
const ExtensionCase kCases[] = {
    {"cimIsCompressed", "/home/a/disk.cim", 1, 0},
    {"exeIsSelfExtracting", "/home/a/disk.exe", 1, 1},
    {"imgIsRaw", "/home/a/disk.img", 0, 0},
    {"upperCaseCimIsRaw", "/home/a/disk.CIM", 0, 0},
    {"mixedCaseExeIsRaw", "/home/a/disk.Exe", 0, 0},
    {"noExtensionIsRaw", "/home/a/disk", 0, 0},
    {"dotInDirectoryOnlyIsRaw", "/home/a.cim/disk", 0, 0},
    {"lastDotCounts", "/home/a/disk.exe.img", 0, 0},
    {"emptyPathIsRaw", "", 0, 0},
};

class SaveExtensionRule : public testing::TestWithParam<ExtensionCase> {};

TEST_P(SaveExtensionRule, SetsBothFlags)
{
    RecordingContext context;
    // Seven is neither expected value, so a rule that leaves either flag untouched fails instead
    // of passing on a default zero.
    context.m_bCompressed = 7;
    context.m_bSelfExtract = 7;
    ApplySaveExtensionRule(context, GetParam().path);
    EXPECT_EQ(context.m_bCompressed, GetParam().compressed);
    EXPECT_EQ(context.m_bSelfExtract, GetParam().selfExtract);
}

INSTANTIATE_TEST_SUITE_P(Cases, SaveExtensionRule, testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
