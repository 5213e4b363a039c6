// The names of FAT directory entries, decoded to UTF-8: a short name's
// bytes from code page 437 (the PC's own, which DOS wrote them in), a long
// name's from UTF-16.  Decoded, not yet shown: a name may still hold any
// control character; ShownName (rescue/shown_name.h) makes it fit to show.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// "README.TXT" for the short name of a 32-byte entry; lower case where the
// entry's case flags say so, as Windows NT and mtools store names like
// "readme.txt" without a long name.  A first byte 05 stands for E5.
std::string ShortEntryName(const std::uint8_t* entry);

// True for the entries "." and ".." that a subdirectory starts with.
bool IsDotEntry(const std::uint8_t* entry);

// Collects the pieces of a long name as its entries come, last piece first.
class LongNameCollector {
public:
    // A long-name entry (attribute 0F).  One out of order, or of another
    // name, drops what was collected.
    void Add(const std::uint8_t* entry);

    // The long name belonging to the short entry that follows the pieces,
    // or "" when there is none or it is not whole; the collector is empty
    // afterwards.  A pair of UTF-16 surrogates is one character; a lone
    // surrogate becomes U+FFFD.
    std::string Take(const std::uint8_t* shortEntry);

    void Clear();

private:
    std::vector<std::vector<std::uint16_t>> m_pieces;
    std::uint8_t m_checksum = 0;
    int m_expected = -1;
};
