#include "tests/support/sector_hand_over.h"

#include "disk/drive.h"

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

// The linker's names for Drive::WriteSector(const std::uint8_t*, int) under
// --wrap: callers reach the wrapper, the wrapper reaches the real function.
// The drive is the member function's first argument.
extern "C" int __real__ZN5Drive11WriteSectorEPKhi(Drive* drive, const std::uint8_t* buffer, int n);

extern "C" int __wrap__ZN5Drive11WriteSectorEPKhi(Drive* drive, const std::uint8_t* buffer, int n)
{
    const int result = __real__ZN5Drive11WriteSectorEPKhi(drive, buffer, n);
    if (Observer())
        Observer()(n);
    return result;
}
