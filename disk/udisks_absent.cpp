// udisks2 where it cannot be: a program linked fully statically (the guest
// programs of the kernel tests) has no D-Bus to reach it through.
#include "disk/udisks_drives.h"
#include "disk/udisks_open.h"

UdisksOpening OpenThroughUdisks(const std::string&, UdisksAccess, int, const UdisksWait&)
{
    UdisksOpening opening;
    opening.reason = "this program reaches no udisks2";
    return opening;
}

std::optional<std::vector<DriveEntry>> ListUdisksFloppyDrives()
{
    return std::nullopt;
}
