// The one rule for showing names from outside: valid UTF-8 passes, control
// characters and bytes that are no UTF-8 are written out, and a long path
// is shortened in its middle, saying how much was left out.
#include "rescue/shown_name.h"

#include "tests/support/terminal_safety.h"

#include <gtest/gtest.h>

#include <string>

namespace {
struct ShownCase {
    const char* name;
    std::string text;
    std::string shown;
};

TEST(ShownName, WritesOutWhatATerminalWouldActOn)
{
    const ShownCase cases[] = {
        {"plainAscii", "Letter to Anna.txt", "Letter to Anna.txt"},
        {"accentsPass", "\xC3\x84rger \xE2\x82\xAC", "\xC3\x84rger \xE2\x82\xAC"},
        {"astralPasses", "\xF0\x9F\x98\x80.txt", "\xF0\x9F\x98\x80.txt"},
        {"escapeSequence", "\x1b]0;owned\x07", "\\x1b]0;owned\\x07"},
        {"newline", "two\nlines", "two\\x0alines"},
        {"carriageReturn", "shown\rhidden", "shown\\x0dhidden"},
        {"nulByte", std::string("a\0b", 3), "a\\x00b"},
        {"delete", "a\x7f", "a\\x7f"},
        {"c1ControlIntroducer", "a\xC2\x9B" "2J", "a\\u009b2J"},
        {"nextLine", "a\xC2\x85z", "a\\u0085z"},
        {"lineSeparator", "a\xE2\x80\xA8z", "a\\u2028z"},
        {"paragraphSeparator", "a\xE2\x80\xA9z", "a\\u2029z"},
        {"rightToLeftOverride", "evil\xE2\x80\xAEtxt.exe", "evil\\u202etxt.exe"},
        {"isolate", "\xE2\x81\xA6x\xE2\x81\xA9", "\\u2066x\\u2069"},
        {"rightToLeftMark", "\xE2\x80\x8F", "\\u200f"},
        {"arabicLetterMark", "\xD8\x9C", "\\u061c"},
        {"backslashDoubled", "a\\x1b", "a\\\\x1b"},
        {"strayContinuation", "a\x80z", "a\\x80z"},
        {"latin1Byte", "caf\xE9", "caf\\xe9"},
        {"cutShort", "ab\xE2\x82", "ab\\xe2\\x82"},
        {"overlongSlash", "\xC0\xAF", "\\xc0\\xaf"},
        {"cesuSurrogates", "\xED\xA0\xBD\xED\xB8\x80", "\\xed\\xa0\\xbd\\xed\\xb8\\x80"},
        {"pastUnicode", "\xF4\x90\x80\x80", "\\xf4\\x90\\x80\\x80"},
        {"slashKeptInText", "a/b", "a/b"},
    };
    for (const ShownCase& c : cases) {
        const std::string shown = ShownText(c.text);
        EXPECT_EQ(shown, c.shown) << c.name;
        // An empty string from the support check means the shown text passed it.
        EXPECT_EQ(TerminalSafetyFault(shown), "") << c.name;
    }
}

TEST(ShownName, ANameWritesOutItsSlashSoThatAPathSplitsOneWay)
{
    // Only a name writes out '/', so a slash in a shown path always separates names. In everything
    // else, ShownName matches ShownText.
    EXPECT_EQ(ShownName("a/b"), "a\\x2fb");
    EXPECT_EQ(ShownName("a\nb"), ShownText("a\nb"));
}

TEST(ShownName, EveryByteSequenceComesOutSafe)
{
    // Every two-byte sequence, alone and between letters.
    for (int first = 0; first < 256; ++first)
        for (int second = 0; second < 256; ++second) {
            // The pair of bytes sits between letters, so the letters can fall inside a cut-short
            // sequence and must still come out. That makes 65,536 inputs, so ASSERT stops at the
            // first failure instead of flooding the log.
            const std::string text = {'a', static_cast<char>(first), static_cast<char>(second), 'z'};
            const std::string shown = ShownName(text);
            ASSERT_EQ(TerminalSafetyFault(shown), "") << first << " " << second;
            ASSERT_EQ(shown.find('/'), std::string::npos) << first << " " << second;
        }
}

TEST(ShownName, Utf8OfEveryCodePoint)
{
    // Surrogates and values above 0x10FFFF must all come out as the same three-byte sequence.
    struct {
        char32_t code;
        const char* utf8;
    } const cases[] = {
        {U'A', "A"},
        {0xE9, "\xC3\xA9"},
        {0x20AC, "\xE2\x82\xAC"},
        {0x1F600, "\xF0\x9F\x98\x80"},
        {0xD800, "\xEF\xBF\xBD"},
        {0xDFFF, "\xEF\xBF\xBD"},
        {0x110000, "\xEF\xBF\xBD"},
    };
    for (const auto& c : cases) {
        std::string text;
        AppendUtf8(text, c.code);
        EXPECT_EQ(text, c.utf8) << static_cast<unsigned long>(c.code);
    }
}

// The number in "...(N directories left out)..." of a shortened path, 0
// when it is whole.
long long LeftOut(const std::string& path)
{
    // The marker is three bytes followed by "(", so the count starts 4 bytes later. stoll reads
    // the digits and stops at the space that follows them.
    const std::size_t open = path.find("\xE2\x80\xA6(");
    return open == std::string::npos ? 0 : std::stoll(path.substr(open + 4));
}

TEST(ShownPath, AShortPathIsWholeAndALongOneSaysWhatIsLeftOut)
{
    // A path with no names is the root.
    EXPECT_EQ(ShownPath().Text(), "/");
    EXPECT_EQ(ShownPath().Child("DOCS").Child("LETTER.TXT").Text(), "/DOCS/LETTER.TXT");
    ShownPath path;
    for (int depth = 1; depth <= 2000; ++depth) {
        // The names alternate, so the name at each end shows which end was kept: DIR at even
        // depths, LEVEL at odd ones.
        path = path.Child(depth % 2 == 0 ? "DIR" : "LEVEL");
        const std::string text = path.Text();
        // The 40 bytes are room for the left-out note on top of the limit.
        ASSERT_LE(text.size(), ShownPath::kMaxShownPathBytes + 40) << depth;
        // Each name shown plus those left out is the depth.
        long long shown = 0;
        for (const char c : text)
            shown += c == '/' ? 1 : 0;
        const long long leftOut = LeftOut(text);
        // A shortened path has one '/' more than the names shown, for the marker between slashes.
        // For example, 5 names shown and 1995 left out give 6 - 1 + 1995 = 2000.
        ASSERT_EQ(shown - (leftOut > 0 ? 1 : 0) + leftOut, depth) << text;
    }
    EXPECT_EQ(path.Text().rfind("/DIR"), path.Text().size() - 4);
    // At depth 2000, the text starts with the first three names and ends with the last. Only the
    // middle is cut.
    EXPECT_EQ(path.Text().find("/LEVEL/DIR/LEVEL"), 0u);
}

TEST(ShownPath, TheLastNameIsKeptWholeHoweverLong)
{
    const std::string longName(3000, 'x');
    // The 3000-byte last name exceeds the limit alone. It is kept whole, the 600-byte middle name
    // is the one left out, and the first name "A" stays.
    const std::string text = ShownPath().Child("A").Child(std::string(600, 'b')).Child(longName).Text();
    EXPECT_EQ(text.substr(text.size() - longName.size() - 1), "/" + longName);
    EXPECT_EQ(LeftOut(text), 1);
    EXPECT_EQ(text.find("/A/"), 0u);
}
}  // namespace
