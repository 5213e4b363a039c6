/*
 * Keeps at most `longest` characters, each outside printable ASCII replaced by '?'.
 */
#include "disk/udisks_bus_linux.h"

std::string SafeBusText(std::string_view text, std::size_t longest)
{
    std::string safe;
    for (char c : text.substr(0, longest))
        safe += (c >= 0x20 && c < 0x7f) ? c : '?';
    return safe;
}
