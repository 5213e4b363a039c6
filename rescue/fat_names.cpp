#include "rescue/fat_names.h"

#include "rescue/shown_name.h"

#include <cstring>

namespace {
// Code page 437 from 80 to FF, as Unicode.  Below 80 it is ASCII; its
// pictures for the control bytes are not used, as those bytes are no valid
// name and are shown as controls.
constexpr char16_t kCodePage437High[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

char32_t FromCodePage437(std::uint8_t byte)
{
    return byte < 0x80 ? byte : kCodePage437High[byte - 0x80];
}

unsigned Word(const std::uint8_t* p)
{
    return p[0] | (p[1] << 8);
}

// The short name's checksum that its long-name entries carry.
std::uint8_t ShortNameChecksum(const std::uint8_t* entry)
{
    std::uint8_t sum = 0;
    for (int i = 0; i < 11; ++i)
        sum = static_cast<std::uint8_t>(((sum & 1) << 7) + (sum >> 1) + entry[i]);
    return sum;
}

// One part of a short name (base or extension), trailing spaces dropped.
std::string ShortNamePart(const std::uint8_t* entry, int from, int length, bool lower)
{
    int end = from + length;
    while (end > from && entry[end - 1] == ' ')
        --end;
    std::string text;
    for (int i = from; i < end; ++i) {
        std::uint8_t byte = i == 0 && entry[0] == 0x05 ? 0xE5 : entry[i];
        if (lower && byte >= 'A' && byte <= 'Z')
            byte = static_cast<std::uint8_t>(byte - 'A' + 'a');
        AppendUtf8(text, FromCodePage437(byte));
    }
    return text;
}

std::string FromUtf16(const std::vector<std::uint16_t>& units)
{
    std::string text;
    for (std::size_t i = 0; i < units.size(); ++i) {
        const char32_t unit = units[i];
        const bool high = unit >= 0xD800 && unit <= 0xDBFF;
        const bool pairs = high && i + 1 < units.size() && units[i + 1] >= 0xDC00 && units[i + 1] <= 0xDFFF;
        if (pairs) {
            AppendUtf8(text, 0x10000 + ((unit - 0xD800) << 10) + (units[i + 1] - 0xDC00));
            ++i;
        } else {
            AppendUtf8(text, unit);  // a lone surrogate becomes U+FFFD
        }
    }
    return text;
}
}  // namespace

std::string ShortEntryName(const std::uint8_t* entry)
{
    const std::string base = ShortNamePart(entry, 0, 8, (entry[12] & 0x08) != 0);
    const std::string extension = ShortNamePart(entry, 8, 3, (entry[12] & 0x10) != 0);
    return extension.empty() ? base : base + "." + extension;
}

bool IsDotEntry(const std::uint8_t* entry)
{
    return std::memcmp(entry, ".          ", 11) == 0 || std::memcmp(entry, "..         ", 11) == 0;
}

void LongNameCollector::Add(const std::uint8_t* entry)
{
    const int sequence = entry[0] & 0x1F;
    if ((entry[0] & 0x40) != 0) {
        m_pieces.assign(static_cast<std::size_t>(sequence), {});
        m_checksum = entry[13];
        m_expected = sequence;
    }
    if (sequence < 1 || sequence != m_expected || entry[13] != m_checksum ||
        static_cast<std::size_t>(sequence) > m_pieces.size()) {
        Clear();
        return;
    }
    std::vector<std::uint16_t>& piece = m_pieces[static_cast<std::size_t>(sequence - 1)];
    for (int offset : {1, 3, 5, 7, 9, 14, 16, 18, 20, 22, 24, 28, 30})
        piece.push_back(static_cast<std::uint16_t>(Word(entry + offset)));
    --m_expected;
}

std::string LongNameCollector::Take(const std::uint8_t* shortEntry)
{
    std::vector<std::uint16_t> units;
    if (!m_pieces.empty() && m_expected == 0 && ShortNameChecksum(shortEntry) == m_checksum)
        for (const auto& piece : m_pieces)
            units.insert(units.end(), piece.begin(), piece.end());
    Clear();
    // The name ends at a 0000 (then FFFF fills its last entry), or fills
    // its entries exactly.
    for (std::size_t i = 0; i < units.size(); ++i)
        if (units[i] == 0x0000 || units[i] == 0xFFFF) {
            units.resize(i);
            break;
        }
    return FromUtf16(units);
}

void LongNameCollector::Clear()
{
    m_pieces.clear();
    m_expected = -1;
}
