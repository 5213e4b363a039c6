// Windows 9x backend: BIOS disk services (INT 13h) on drive A: through the
// VWIN32 device, opened afresh for every call.  The BIOS addresses sectors
// by cylinder, head and sector, which the backend finds from a sector's
// number in the drive's geometry.  It keeps only the last-error code of
// its last failure, taken when it happened.

#include "disk/boot_sector.h"
#include "disk/last_error_win32.h"
#include "disk/platform_backends.h"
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

class Win9xBackend : public SectorBackend {
public:
    explicit Win9xBackend(std::string path) : m_path(std::move(path)) {}

    int ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall) override;
    int WriteSectors(const std::uint8_t* buffer, int first, int count) override;
    // BIOS writes are complete when the call returns.
    int Flush() override { return 0; }
    void Reset() override;
    void Release() override {}
    int Measure(DiskGeometry& geometry, std::string& refusal) override;
    std::string LastErrorText() const override { return DriveErrorText(m_lastError, m_path); }
    // The BIOS services want a reset after every transfer that worked.
    bool ResetsAfterEveryTrack() const override { return true; }

private:
    int Transfer(DWORD function, const void* buffer, int first, int count);

    const std::string m_path;
    DWORD m_lastError = 0;
};

int Win9xBackend::Transfer(DWORD function, const void* buffer, int first, int count)
{
    const CHSAddress a = Geometry().ToCHS(first);
    if (TransferSectors(function, buffer, a.cylinder, a.sector, a.head, count) == 0)
        return 0;
    m_lastError = GetLastError();
    return 1;
}

// The BIOS's count of sectors moved (AL) is not reliable after an error on
// every machine, so a failed read tells nothing of how far it got.
int Win9xBackend::ReadSectors(std::uint8_t* buffer, int first, int count,
                              ReadShortfall* shortfall)
{
    TellShortfall(shortfall, 0, 0);
    return Transfer(0x02, buffer, first, count);  // AH 02h: read
}

int Win9xBackend::WriteSectors(const std::uint8_t* buffer, int first, int count)
{
    return Transfer(0x03, buffer, first, count);  // AH 03h: write
}

void Win9xBackend::Reset()
{
    DiocRegisters registers{};
    registers.reg_EDX = 0;  // drive A:
    registers.reg_EAX = 0;  // AH 00h: reset disk system
    CallInt13(registers);
}

// The BIOS finds the data rate of the disk by itself but reports only the
// drive's largest format, so the boot sector tells the disk's.
int Win9xBackend::Measure(DiskGeometry& geometry, std::string& refusal)
{
    std::uint8_t sector[DiskGeometry::kBytesPerSector] = {};
    if (ReadSectors(sector, 0, 1, nullptr) != 0)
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

std::unique_ptr<SectorBackend> OpenWin9xBackend(const std::string& path)
{
    return std::make_unique<Win9xBackend>(path);
}
