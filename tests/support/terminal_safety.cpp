/*
 * Walks the text one UTF-8 sequence at a time, decoding each code point by hand, and stops at the
 * first fault: a bad lead or continuation byte, a sequence cut off by the end, an overlong form, a
 * surrogate, a value past U+10FFFF, or a code point ActedOn flags. The result names the fault and
 * its byte offset, or is empty when everything passes.
 */
#include "tests/support/terminal_safety.h"

namespace {
// Code points a terminal or a text view acts on: C0 controls but the
// newline, DEL, C1 controls, the line and paragraph separators, and the
// bidirectional controls.
bool ActedOn(char32_t code)
{
    return (code < 0x20 && code != '\n') || (code >= 0x7F && code <= 0x9F) || code == 0x061C ||
           code == 0x200E || code == 0x200F || (code >= 0x2028 && code <= 0x202E) ||
           (code >= 0x2066 && code <= 0x2069);
}
}  // namespace

std::string TerminalSafetyFault(std::string_view text)
{
    std::size_t at = 0;
    while (at < text.size()) {
        const auto lead = static_cast<unsigned char>(text[at]);
        // A continuation byte (0x80 to 0xBF) as a lead gives length 0 and is refused below.
        const std::size_t length = lead < 0x80   ? 1
                                   : lead >= 0xF0 ? 4
                                   : lead >= 0xE0 ? 3
                                   : lead >= 0xC0 ? 2
                                                  : 0;
        const char32_t minimum = length == 4 ? 0x10000 : length == 3 ? 0x800 : length == 2 ? 0x80 : 0;
        // Leads 0xF8 to 0xFF are refused too, since they would start sequences longer than four
        // bytes.
        if (length == 0 || lead > 0xF7 || at + length > text.size())
            return "no UTF-8 at byte " + std::to_string(at);
        // The mask keeps the lead's payload bits: for 0xC3, length 2, it is 0x1F, giving 3.
        char32_t code = length == 1 ? lead : lead & (0x7F >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[at + k]);
            if ((next & 0xC0) != 0x80)
                return "no UTF-8 at byte " + std::to_string(at);
            // For C3 A9: (3 << 6) | 0x29 = 0xE9.
            code = (code << 6) | (next & 0x3F);
        }
        // The minimum catches overlong forms: C0 80 decodes to 0, below the 0x80 a two-byte form
        // needs.
        if (code < minimum || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return "no UTF-8 (an overlong form, a surrogate or past U+10FFFF) at byte " + std::to_string(at);
        if (ActedOn(code))
            return "a control character (code point " + std::to_string(code) + ") at byte " +
                   std::to_string(at);
        at += length;
    }
    return "";
}
