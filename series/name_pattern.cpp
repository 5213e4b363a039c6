/*
 * Turns a name pattern into a list of parts and back into a name. ParseNamePattern splits the text
 * into runs of literal text and brace fields, refusing unsafe bytes, unknown fields and patterns
 * without a number. ExpandNamePattern joins the parts for one set of field values. SafeLabel
 * reduces a volume label to the characters kept in names.
 */
#include "series/name_pattern.h"

#include <cstdio>

namespace {
constexpr std::string_view kRefusedCharacters = "/\\:*?\"<>|";

bool IsSafeLiteral(unsigned char c)
{
    // Bytes of 0x80 and above pass, so UTF-8 text may stand in literals; only control bytes, DEL
    // and the refused set fail.
    return c >= 0x20 && c != 0x7f && kRefusedCharacters.find(static_cast<char>(c)) == std::string_view::npos;
}

bool IsKeptInLabel(unsigned char c)
{
    return (c >= '0' && c <= '9') || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' ||
           c == '_';
}

// The field named between braces.
bool ParseField(std::string_view name, NamePart& part, std::string& error)
{
    if (name == "label") {
        part.field = NameField::Label;
    } else if (name == "date") {
        part.field = NameField::Date;
    } else if (name == "n") {
        part.field = NameField::Number;
    } else if (name.size() == 3 && name.substr(0, 2) == "n:" && name[2] >= '1' && name[2] <= '9') {
        part.field = NameField::Number;
        part.digits = name[2] - '0';
    } else {
        error = "unknown field {" + std::string(name) +
                "} in the name pattern (the fields are {n}, {n:DIGITS}, {label} and {date})";
        return false;
    }
    return true;
}
}  // namespace

bool ParseNamePattern(std::string_view text, NamePattern& pattern, std::string& error)
{
    pattern.parts.clear();
    if (text.size() > kMaxNamePatternBytes) {
        error = "the name pattern is longer than " + std::to_string(kMaxNamePatternBytes) + " bytes";
        return false;
    }
    bool numbered = false;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] == '{') {
            // The field ends at the first '}', so "{a{n}" has the field name "a{n" and is refused
            // as unknown.
            const std::size_t close = text.find('}', at);
            if (close == std::string_view::npos) {
                error = "a '{' in the name pattern is not closed";
                return false;
            }
            NamePart part;
            if (!ParseField(text.substr(at + 1, close - at - 1), part, error))
                return false;
            numbered = numbered || part.field == NameField::Number;
            pattern.parts.push_back(part);
            at = close + 1;
            continue;
        }
        const unsigned char c = static_cast<unsigned char>(text[at]);
        if (c == '}' || !IsSafeLiteral(c)) {
            error = "the name pattern may not hold control characters, '{' or '}' outside a field, "
                    "or any of / \\ : * ? \" < > |";
            return false;
        }
        // Characters that follow one another outside fields go into one Text part.
        if (pattern.parts.empty() || pattern.parts.back().field != NameField::Text)
            pattern.parts.push_back(NamePart{});
        pattern.parts.back().text += static_cast<char>(c);
        ++at;
    }
    if (!numbered) {
        error = "the name pattern needs {n}, the disk's number, so that no name is used twice";
        return false;
    }
    // parts cannot be empty here, since a {n} was found, and a Text part always holds at least one
    // character.
    if (pattern.parts.front().field == NameField::Text && pattern.parts.front().text[0] == '.') {
        error = "the name pattern may not begin with a dot";
        return false;
    }
    return true;
}

std::string ExpandNamePattern(const NamePattern& pattern, const NameFields& fields)
{
    std::string name;
    for (const NamePart& part : pattern.parts) {
        switch (part.field) {
        case NameField::Text:
            name += part.text;
            break;
        case NameField::Label:
            name += fields.label;
            break;
        case NameField::Date:
            name += fields.date;
            break;
        case NameField::Number: {
            char digits[32];
            // The width is a least width: with 4 digits, 7 gives "0007" and 12345 stays "12345".
            std::snprintf(digits, sizeof digits, "%0*lld", part.digits, fields.number);
            name += digits;
            break;
        }
        }
    }
    return name;
}

std::string SafeLabel(std::string_view label)
{
    std::string safe;
    bool gap = false;
    for (const char c : label) {
        if (!IsKeptInLabel(static_cast<unsigned char>(c))) {
            // gap is set only after something was kept, so a leading run leaves no '_' and a
            // trailing run is never written: "  MY DISK. " gives "MY_DISK".
            gap = !safe.empty();
            continue;
        }
        // The '_' counts toward the limit; the label is cut at the first character that would pass
        // it.
        if (safe.size() + (gap ? 2 : 1) > kMaxSafeLabelBytes)
            break;
        if (gap)
            safe += '_';
        safe += c;
        gap = false;
    }
    return safe.empty() ? "nolabel" : safe;
}
