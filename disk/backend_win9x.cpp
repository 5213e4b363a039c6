// Windows 9x backend: BIOS disk services (INT 13h) on drive A: through the
// VWIN32 device, opened afresh for every call.  It keeps no state.

#include "disk/boot_sector.h"
#include "disk/sector_backend.h"

#include <optional>
#include <windows.h>

namespace {
constexpr DWORD kVwin32DiocDosInt13 = 4;
constexpr DWORD kFlagDeleteOnClose = 0x04000000;
constexpr DWORD kCarryFlag = 1;

// The register block VWIN32 exchanges with the BIOS call, 28 bytes.
struct DiocRegisters {
    DWORD reg_EBX;
    DWORD reg_EDX;
    DWORD reg_ECX;
    DWORD reg_EAX;
    DWORD reg_EDI;
    DWORD reg_ESI;
    DWORD reg_Flags;
};
static_assert(sizeof(DiocRegisters) == 28);

// Runs one INT 13h call; returns false when DeviceIoControl itself failed.
bool CallInt13(DiocRegisters& registers)
{
    HANDLE device = CreateFileA("\\\\.\\vwin32", 0, 0, nullptr, 0, kFlagDeleteOnClose, nullptr);
    DWORD returned = 0;
    const BOOL ok = DeviceIoControl(device, kVwin32DiocDosInt13, &registers, sizeof registers,
                                    &registers, sizeof registers, &returned, nullptr);
    CloseHandle(device);
    return ok != FALSE;
}

// AH = function, AL = count: the BIOS moves the sectors in one call.
int TransferSectors(DWORD function, const void* buffer, int cylinder, int sector, int head,
                    int count)
{
    DiocRegisters registers{};
    registers.reg_EBX = static_cast<DWORD>(reinterpret_cast<UINT_PTR>(buffer));
    registers.reg_EDX = head != 0 ? 0x0100 : 0;  // DH = head, DL = 0 (drive A:)
    registers.reg_ECX = static_cast<DWORD>(cylinder * 256 + sector);  // CH = cylinder, CL = sector
    registers.reg_EAX = (function << 8) | static_cast<DWORD>(count);
    registers.reg_Flags = kCarryFlag;
    if (!CallInt13(registers))
        return 1;
    return (registers.reg_Flags & kCarryFlag) != 0 ? 1 : 0;
}

// The BIOS's count of sectors moved (AL) is not reliable after an error on
// every machine, so a failed read tells nothing of how far it got.
int Win9xReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count,
                     ReadShortfall* shortfall)
{
    TellShortfall(shortfall, 0, 0);
    return TransferSectors(0x02, buffer, cylinder, sector, head, count);  // AH 02h: read
}

int Win9xWriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    return TransferSectors(0x03, buffer, cylinder, sector, head, count);  // AH 03h: write
}

// BIOS writes are complete when the call returns.
int Win9xFlush()
{
    return 0;
}

void Win9xReset()
{
    DiocRegisters registers{};
    registers.reg_EDX = 0;  // drive A:
    registers.reg_EAX = 0;  // AH 00h: reset disk system
    CallInt13(registers);
}

void Win9xRelease() {}

// The BIOS finds the data rate of the disk by itself but reports only the
// drive's largest format, so the boot sector tells the disk's.
int Win9xMeasure(DiskGeometry& geometry, std::string& refusal)
{
    std::uint8_t sector[DiskGeometry::kBytesPerSector];
    if (Win9xReadSectors(sector, 0, 1, 0, 1, nullptr) != 0)
        return 1;
    const std::optional<DiskGeometry> claimed = GeometryInBootSector(sector);
    if (!claimed) {
        refusal = "The disk in drive A: has no boot sector that tells its format, and the BIOS "
                  "cannot tell it: Mirvel reads and writes such a disk only on Windows NT, 2000 "
                  "and later.";
        return 1;
    }
    geometry = *claimed;
    return 0;
}
}  // namespace

extern const SectorBackend kWin9xBackend = {Win9xReadSectors, Win9xWriteSectors, Win9xFlush,
                                            Win9xReset, Win9xRelease, nullptr, nullptr,
                                            Win9xMeasure};
