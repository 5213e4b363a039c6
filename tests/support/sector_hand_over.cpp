#include "tests/support/sector_hand_over.h"

#include "disk/geometry.h"

#include <cstdint>

namespace {
std::function<void(int)>& Observer()
{
    static std::function<void(int)> observer;
    return observer;
}
}  // namespace

void ObserveSectorHandOver(std::function<void(int sectorNumber)> observer)
{
    Observer() = std::move(observer);
}

// The linker's names for WriteSector(const std::uint8_t*, std::uint16_t,
// std::uint16_t, std::uint16_t) under --wrap: callers reach the wrapper,
// the wrapper reaches the real function.
extern "C" int __real__Z11WriteSectorPKhttt(const std::uint8_t* buffer, std::uint16_t cylinder,
                                            std::uint16_t sector, std::uint16_t head);

extern "C" int __wrap__Z11WriteSectorPKhttt(const std::uint8_t* buffer, std::uint16_t cylinder,
                                            std::uint16_t sector, std::uint16_t head)
{
    const int result = __real__Z11WriteSectorPKhttt(buffer, cylinder, sector, head);
    if (Observer())
        Observer()(SectorNumber(cylinder, head, sector));
    return result;
}
