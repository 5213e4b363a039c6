// How a name from outside is shown: file and directory names from a disk,
// and anything else a disk or a map hands us to display.  One rule for
// every place that shows one (mirvel-cli's listing and report, the
// dialogs' report, the disk map's tooltips), so that a name is always one
// line of valid UTF-8 and nothing in it reaches a terminal as something the
// terminal would act on.
//
// The rule, as ShownText applies it:
//   - valid UTF-8 passes as it is;
//   - a control character is written out: C0 controls and DEL as \xHH
//     (ESC is \x1b, a newline \x0a), C1 controls (U+0080-U+009F), the line
//     and paragraph separators (U+2028, U+2029) and the bidirectional
//     controls (U+061C, U+200E, U+200F, U+202A-U+202E, U+2066-U+2069) as
//     \uHHHH;
//   - a byte that is not part of valid UTF-8 (a stray byte, an overlong
//     form, an encoded surrogate as CESU-8 makes) as \xHH, always 80 to ff;
//   - a backslash is doubled, so that every escape reads one way.
// Hex digits are lower case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The text shown for `text`.
std::string ShownText(std::string_view text);

// The text shown for one file or directory name: ShownText, and a slash
// within the name written \x2f, so that a path of shown names splits into
// its names one way.
std::string ShownName(std::string_view name);

// Appends the UTF-8 form of a Unicode code point (a surrogate or a value
// past U+10FFFF becomes U+FFFD, the replacement character).
void AppendUtf8(std::string& text, char32_t code);

// The shown path of a file or directory, built name by name from the root.
// A path of up to kMaxShownPathBytes is shown whole ("/DOCS/LETTER.TXT");
// a longer one, which only a hostile or broken disk holds (DOS and Windows
// make none longer than 260 characters), keeps the names nearest the root
// and those nearest its end, each part up to half of the limit, and says
// how many directories between them are left out:
// "/A/B/...(975 directories left out).../Y/FILE.TXT", with the ellipsis
// character.  The last name is always kept whole.  Its memory is bounded by
// the limit and the longest name, whatever the depth.
class ShownPath {
public:
    static constexpr std::size_t kMaxShownPathBytes = 1024;

    // The path of `shownName` (a ShownName) inside this one; this one is
    // the root's when made empty.
    ShownPath Child(const std::string& shownName) const;

    // "/" for the root.
    std::string Text() const;

private:
    std::string m_head;          // "/A/B": the names nearest the root
    bool m_headClosed = false;   // the head has stopped growing
    long long m_leftOut = 0;     // directories between head and tail not shown
    std::string m_tail;          // "/Y/FILE.TXT": the last names
};
