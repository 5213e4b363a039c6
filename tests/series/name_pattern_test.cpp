// The names of a series' disks: the pattern's fields, the patterns that
// could name a file outside the folder or never change, and the label made
// safe for a file name.
#include "series/name_pattern.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct ExpandCase {
    const char* name;
    const char* pattern;
    long long number;
    const char* label;
    const char* expanded;
};

// {n} pads to four digits and {n:W} pads to W, but a wider number is never cut. {label} and {date}
// are put in as given.
TEST(NamePattern, ExpandsItsFields)
{
    const ExpandCase cases[] = {
        {"defaultFourDigits", "disk-{n}", 7, "", "disk-0007"},
        {"sixDigits", "box3-{n:6}", 42, "", "box3-000042"},
        {"oneDigitGrowsPastItsWidth", "{n:1}", 12345, "", "12345"},
        {"numberWiderThanFour", "disk-{n}", 123456, "", "disk-123456"},
        {"labelAndNumber", "{label}-{n}", 3, "GAMES_1", "GAMES_1-0003"},
        {"dateField", "{date}_{n:3}", 5, "", "2026-12-18_005"},
        {"fieldsTwice", "{n}-{n:2}", 9, "", "0009-09"},
        {"dotsInText", "v1.2.{n}", 1, "", "v1.2.0001"},
    };
    for (const ExpandCase& c : cases) {
        NamePattern pattern;
        std::string error;
        ASSERT_TRUE(ParseNamePattern(c.pattern, pattern, error)) << c.name << ": " << error;
        // The fields are the number, the label and the date, in that order.
        EXPECT_EQ(ExpandNamePattern(pattern, NameFields{c.number, c.label, "2026-12-18"}), c.expanded)
            << c.name;
    }
}

struct RefusedCase {
    const char* name;
    std::string pattern;
    const char* reasonHas;
};

TEST(NamePattern, RefusesWhatCannotNameFilesInTheFolder)
{
    // A colon is refused with the same message as the slashes. Of the widths tried, 0 and 10 are
    // refused while 1 and 6 pass.
    const RefusedCase cases[] = {
        {"noNumber", "{label}", "needs {n}"},
        {"empty", "", "needs {n}"},
        {"slash", "../{n}", "/"},
        {"backslash", "a\\{n}", "/"},
        {"driveColon", "C:{n}", "/"},
        {"controlCharacter", "a\x1b[2J{n}", "control characters"},
        {"newline", "a\n{n}", "control characters"},
        {"unknownField", "{name}-{n}", "unknown field {name}"},
        {"zeroDigits", "{n:0}", "unknown field {n:0}"},
        {"tenDigits", "{n:10}", "unknown field {n:10}"},
        {"unclosedBrace", "disk-{n", "not closed"},
        {"strayCloseBrace", "disk}-{n}", "'}'"},
        {"leadingDot", ".hidden-{n}", "dot"},
        {"tooLong", std::string(300, 'a') + "{n}", "longer than"},
    };
    for (const RefusedCase& c : cases) {
        NamePattern pattern;
        std::string error;
        EXPECT_FALSE(ParseNamePattern(c.pattern, pattern, error)) << c.name;
        EXPECT_NE(error.find(c.reasonHas), std::string::npos) << c.name << ": " << error;
    }
}

struct LabelCase {
    const char* name;
    std::string label;
    const char* safe;
};

TEST(NamePattern, MakesALabelSafeForAFileName)
{
    // A run of characters that are not kept becomes one underscore, and any at either end is
    // dropped. Letters, digits, '-' and '_' are kept, while '.', spaces, controls and bytes beyond
    // ASCII are not. So ".." and "///" leave nothing, and nothing becomes "nolabel". A long label
    // is cut to a fixed length.
    const LabelCase cases[] = {
        {"plain", "GAMES", "GAMES"},
        {"spaceInside", "MY DISK", "MY_DISK"},
        {"runOfOddCharacters", "A / .. B", "A_B"},
        {"parentDirectory", "..", "nolabel"},
        {"slashesOnly", "///", "nolabel"},
        {"empty", "", "nolabel"},
        {"escapeSequence", "\x1b]0;owned\x07", "0_owned"},
        {"bytesBeyondAscii", "CAF\xC3\x89", "CAF"},
        {"keptPunctuation", "A-B_C", "A-B_C"},
        {"trailingSpacesGo", "DOS622     ", "DOS622"},
        {"boundedLength", std::string(100, 'X'), "XXXXXXXXXXXXXXXXXXXXXXXXXXXXXXXX"},
    };
    for (const LabelCase& c : cases)
        EXPECT_EQ(SafeLabel(c.label), c.safe) << c.name;
}
}  // namespace
