#include "rescue/shown_name.h"

namespace {
constexpr char kHexDigits[] = "0123456789abcdef";

void AppendEscape(std::string& shown, char kind, char32_t value, int digits)
{
    shown += '\\';
    shown += kind;
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4)
        shown += kHexDigits[(value >> shift) & 0x0F];
}

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// The length of the valid UTF-8 sequence at text[at] and its code point in
// `code`; 0 when the bytes there are no valid sequence (a stray
// continuation byte, a sequence cut short, an overlong form, an encoded
// surrogate, a value past U+10FFFF).
std::size_t DecodeUtf8(std::string_view text, std::size_t at, char32_t& code)
{
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[at + k]); };
    const unsigned char lead = byte(0);
    std::size_t length = 0;
    unsigned char low = 0x80;
    unsigned char high = 0xBF;
    if (lead < 0x80) {
        code = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        code = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        code = lead & 0x0F;
        low = lead == 0xE0 ? 0xA0 : 0x80;
        high = lead == 0xED ? 0x9F : 0xBF;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        code = lead & 0x07;
        low = lead == 0xF0 ? 0x90 : 0x80;
        high = lead == 0xF4 ? 0x8F : 0xBF;
    } else {
        return 0;
    }
    if (text.size() - at < length || byte(1) < low || byte(1) > high)
        return 0;
    for (std::size_t k = 1; k < length; ++k) {
        if (!IsContinuation(byte(k)))
            return 0;
        code = (code << 6) | (byte(k) & 0x3F);
    }
    return length;
}

// Characters past ASCII that a terminal or a text view acts on: C1
// controls, the line and paragraph separators, the bidirectional controls.
bool IsWrittenOut(char32_t code)
{
    return (code >= 0x80 && code <= 0x9F) || code == 0x061C || code == 0x200E || code == 0x200F ||
           (code >= 0x2028 && code <= 0x202E) || (code >= 0x2066 && code <= 0x2069);
}

std::string Show(std::string_view text, bool slashWrittenOut)
{
    std::string shown;
    shown.reserve(text.size());
    std::size_t at = 0;
    while (at < text.size()) {
        char32_t code = 0;
        const std::size_t length = DecodeUtf8(text, at, code);
        if (length == 0) {
            AppendEscape(shown, 'x', static_cast<unsigned char>(text[at]), 2);
            ++at;
            continue;
        }
        if (code == '\\')
            shown += "\\\\";
        else if (code < 0x20 || code == 0x7F || (code == '/' && slashWrittenOut))
            AppendEscape(shown, 'x', code, 2);
        else if (IsWrittenOut(code))
            AppendEscape(shown, 'u', code, 4);
        else
            shown.append(text.substr(at, length));
        at += length;
    }
    return shown;
}
}  // namespace

std::string ShownText(std::string_view text)
{
    return Show(text, false);
}

std::string ShownName(std::string_view name)
{
    return Show(name, true);
}

void AppendUtf8(std::string& text, char32_t code)
{
    if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
        code = 0xFFFD;
    if (code < 0x80) {
        text += static_cast<char>(code);
    } else if (code < 0x800) {
        text += static_cast<char>(0xC0 | (code >> 6));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else if (code < 0x10000) {
        text += static_cast<char>(0xE0 | (code >> 12));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (code >> 18));
        text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (code & 0x3F));
    }
}

ShownPath ShownPath::Child(const std::string& shownName) const
{
    ShownPath child = *this;
    const std::string piece = "/" + shownName;
    if (!child.m_headClosed && child.m_head.size() + piece.size() <= kMaxShownPathBytes / 2) {
        child.m_head += piece;
        return child;
    }
    child.m_headClosed = true;
    child.m_tail += piece;
    // Shown names hold no slash: each one in the tail starts at a slash.
    while (child.m_head.size() + child.m_tail.size() > kMaxShownPathBytes) {
        const std::size_t next = child.m_tail.find('/', 1);
        if (next == std::string::npos)
            break;
        child.m_tail.erase(0, next);
        ++child.m_leftOut;
    }
    return child;
}

std::string ShownPath::Text() const
{
    if (m_head.empty() && m_tail.empty())
        return "/";
    if (m_leftOut == 0)
        return m_head + m_tail;
    return m_head + "/\u2026(" + std::to_string(m_leftOut) +
           (m_leftOut == 1 ? " directory" : " directories") + " left out)\u2026" + m_tail;
}
