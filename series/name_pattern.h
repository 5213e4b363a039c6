// How the disks of a series are named: a pattern of literal text and the
// fields {n} (the disk's number, four digits; {n:6} for six), {label} (the
// volume label, made safe for a file name) and {date} (YYYY-MM-DD), such as
// the default "disk-{n}".  A pattern names files inside the series' folder
// only: it holds no separator, no character Windows refuses in a name and
// no control character, and it has a number, so that a name that is taken
// can always move on to the next one.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kDefaultNamePattern = "disk-{n}";
inline constexpr std::size_t kMaxNamePatternBytes = 200;
// Longest label part of a name: a FAT label has 11 characters.
inline constexpr std::size_t kMaxSafeLabelBytes = 32;

enum class NameField { Text, Number, Label, Date };

struct NamePart {
    NameField field = NameField::Text;
    std::string text;  // the literal text, for NameField::Text
    int digits = 4;    // the number's least width, for NameField::Number
};

struct NamePattern {
    std::vector<NamePart> parts;
};

// What a name is made of: the number, the label as SafeLabel gives it and
// the date.
struct NameFields {
    long long number = 1;
    std::string label;
    std::string date;
};

// Parses `text`.  Returns false, with the reason in error, for a pattern
// that cannot name files in the folder (see above), an unknown field, a
// brace that is not closed, or a pattern without {n}.
bool ParseNamePattern(std::string_view text, NamePattern& pattern, std::string& error);

// The file name (without extension) the pattern gives for `fields`.
std::string ExpandNamePattern(const NamePattern& pattern, const NameFields& fields);

// A volume label as a part of a file name: letters and digits of ASCII, '-'
// and '_' kept, every other run of characters (spaces, dots, slashes,
// control characters, bytes beyond ASCII) one '_', none at either end, at
// most kMaxSafeLabelBytes; "nolabel" when nothing is left.
std::string SafeLabel(std::string_view label);
