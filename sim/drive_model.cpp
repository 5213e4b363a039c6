#include "sim/drive_model.h"

#include "disk/geometry.h"
#include "disk/posix_last_error.h"
#include "disk/sector_layer.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

// The figures:
// - The disk turns at 300 rpm, 200 ms a turn, and the drive moves 500 kbit/s
//   (the 1.44 MB "high density" standard), so one byte on the track passes in
//   16 us and a turn holds 12,500 bytes.
// - A track is laid out in the IBM System/34 MFM format that PC controllers
//   (NEC uPD765, Intel 82077AA and their successors) write when they format a
//   1.44 MB disk: after the index hole gap 4a (80 bytes), sync (12), the
//   index mark (4) and gap 1 (50); then per sector sync (12), ID mark (4), ID
//   (4), CRC (2), gap 2 (22), sync (12), data mark (4), 512 data bytes, CRC
//   (2) and gap 3, 84 bytes (54h, the format gap of that disk type); gap 4b
//   fills the rest of the turn.  A sector thus passes in 658 bytes, 10.528
//   ms, of which the last 84 bytes, 1.344 ms, are gap 3: a command for the
//   next sector that reaches the drive within gap 3 gets it in the same turn.
// - The head steps 3 ms per cylinder and settles 15 ms, the track-to-track
//   and settling times of 3.5-inch high-density drives (TEAC FD-235HF, Sony
//   MPF920 and their kind).  Choosing the other head is electronic and taken
//   as free.  Sectors are not skewed between tracks, as on a disk formatted
//   by DOS or Windows, so after a step sector 1 has passed and comes round
//   again only after most of a turn.
// - Command latency, from the moment the host issues a command to the moment
//   the drive acts on it: about 0.1 ms for a controller on the mainboard,
//   which the driver hands a few command bytes; about 3 ms for a USB drive,
//   where every command is a mass-storage command, data and status block
//   travelling in 1 ms USB frames through the drive's own controller.
// - Controller retries on a bad sector and the motor's spin-up are left out.

namespace {
constexpr std::int64_t kByteTime = 16'000;  // ns at 500 kbit/s
constexpr std::int64_t kBytesPerTurn = 12'500;
constexpr std::int64_t kTurn = kBytesPerTurn * kByteTime;  // 200 ms
constexpr std::int64_t kTrackLeadIn = 80 + 12 + 4 + 50;     // gap 4a, sync, index mark, gap 1
constexpr std::int64_t kIdField = 12 + 4 + 4 + 2;
constexpr std::int64_t kGap2 = 22;
constexpr std::int64_t kDataField = 12 + 4 + kBytesPerSector + 2;
constexpr std::int64_t kGap3 = 84;
constexpr std::int64_t kSectorBytes = kIdField + kGap2 + kDataField + kGap3;  // 658
static_assert(kTrackLeadIn + kSectorsPerTrack * kSectorBytes <= kBytesPerTurn,
              "the sectors fit in one turn");

// Where on the turn sector s (1-18) begins: the start of its ID field.
std::int64_t SectorStart(int sector)
{
    return (kTrackLeadIn + (sector - 1) * kSectorBytes) * kByteTime;
}

// From the start of a run's first sector to the end of the data field of
// its `count`-th sector.
std::int64_t RunTime(int count)
{
    return ((count - 1) * kSectorBytes + kIdField + kGap2 + kDataField) * kByteTime;
}

// The wait from `now` until the start of sector s comes under the head.
std::int64_t WaitFor(std::int64_t now, int sector)
{
    const std::int64_t position = now % kTurn;
    const std::int64_t start = SectorStart(sector);
    return start >= position ? start - position : kTurn - position + start;
}

std::int64_t SeekTime(const DriveTiming& timing, int from, int to)
{
    if (from == to)
        return 0;
    return std::abs(to - from) * timing.stepTime + timing.settleTime;
}

std::string DescribeSector(int n)
{
    const CHSAddress a = SectorToCHS(n);
    char text[96];
    std::snprintf(text, sizeof text, "sector %d (cylinder %d, head %d, sector %d)", n, a.cylinder,
                  a.head, a.sector);
    return text;
}

DriveModel* g_installed = nullptr;

DriveModel& Installed()
{
    if (g_installed == nullptr)
        std::abort();  // a backend entry without a model: a broken test set-up
    return *g_installed;
}

int ModelReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    return Installed().ReadSectors(buffer, cylinder, sector, head, count);
}

int ModelWriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    return Installed().WriteSectors(buffer, cylinder, sector, head, count);
}

int ModelFlush()
{
    return 0;
}

void ModelReset()
{
    Installed().Reset();
}

void ModelRelease() {}

const SectorBackend kModelBackend = {ModelReadSectors, ModelWriteSectors, ModelFlush, ModelReset,
                                     ModelRelease, nullptr, nullptr};
}  // namespace

DriveTiming DriveTiming::BuiltIn()
{
    return WithLatency(100'000);
}

DriveTiming DriveTiming::Usb()
{
    return WithLatency(3'000'000);
}

DriveTiming DriveTiming::WithLatency(std::int64_t commandLatency)
{
    DriveTiming timing;
    timing.commandLatency = commandLatency;
    return timing;
}

DriveModel::DriveModel(DriveTiming timing, std::vector<std::uint8_t> disk) : m_timing(timing)
{
    InsertDisk(std::move(disk));
}

void DriveModel::InsertDisk(std::vector<std::uint8_t> disk)
{
    if (static_cast<long>(disk.size()) != kBytesPerDisk)
        throw std::invalid_argument("a modelled disk holds 1,474,560 bytes");
    m_disk = std::move(disk);
    m_readFailures.clear();
    m_writeFailures.clear();
}

void DriveModel::FailReadingAt(int sectorNumber)
{
    m_readFailures.insert(sectorNumber);
}

void DriveModel::FailWritingAt(int sectorNumber)
{
    m_writeFailures.insert(sectorNumber);
}

double DriveModel::ElapsedSeconds() const
{
    return static_cast<double>(m_now) / 1e9;
}

double DriveModel::FloorSeconds(const DriveTiming& timing)
{
    std::int64_t now = 0;
    int cylinder = 0;
    for (int track = 0; track < kCylinders * kHeads; ++track) {
        now += SeekTime(timing, cylinder, track / kHeads);
        cylinder = track / kHeads;
        now += WaitFor(now, 1) + RunTime(kSectorsPerTrack);
    }
    return static_cast<double>(now) / 1e9;
}

bool DriveModel::CheckAddress(int cylinder, int sector, int head, int count)
{
    const bool valid = cylinder >= 0 && cylinder < kCylinders && head >= 0 && head < kHeads &&
                       sector >= 1 && count >= 1 && sector + count - 1 <= kSectorsPerTrack;
    if (!valid)
        RecordDiskErrorText("The modelled drive has no sectors " + std::to_string(sector) + " to " +
                            std::to_string(sector + count - 1) + " at cylinder " +
                            std::to_string(cylinder) + ", head " + std::to_string(head) + ".");
    return valid;
}

int DriveModel::Transfer(int cylinder, int sector, int head, int count,
                         const std::set<int>& failing, const char* verb)
{
    const int first = SectorNumber(cylinder, head, sector);
    int moved = 0;
    while (moved < count && failing.count(first + moved) == 0)
        ++moved;
    const int passed = moved < count ? moved + 1 : count;  // a failing sector still passes

    m_now += m_timing.commandLatency;
    m_now += SeekTime(m_timing, m_cylinder, cylinder);
    m_cylinder = cylinder;
    m_now += WaitFor(m_now, sector) + RunTime(passed);
    ++m_transfers;
    if (moved < count && count == 1)
        RecordDiskErrorText("The modelled disk has a bad " + DescribeSector(first) +
                            ": it cannot be " + verb + ".");
    else if (moved < count)  // like a drive's, the error does not say which sector
        RecordDiskErrorText("Sectors " + std::to_string(first) + " to " +
                            std::to_string(first + count - 1) + " cannot all be " + verb + ".");
    return moved;
}

int DriveModel::ReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count)
{
    if (!CheckAddress(cylinder, sector, head, count))
        return 1;
    const int moved = Transfer(cylinder, sector, head, count, m_readFailures, "read");
    const long offset = SectorByteOffset(cylinder, head, sector);
    std::memcpy(buffer, m_disk.data() + offset, static_cast<std::size_t>(moved) * kBytesPerSector);
    if (onTransfer)
        onTransfer(SectorNumber(cylinder, head, sector), count);
    return moved < count ? 1 : 0;
}

int DriveModel::WriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head,
                             int count)
{
    if (!CheckAddress(cylinder, sector, head, count))
        return 1;
    const int moved = Transfer(cylinder, sector, head, count, m_writeFailures, "written");
    const long offset = SectorByteOffset(cylinder, head, sector);
    std::memcpy(m_disk.data() + offset, buffer, static_cast<std::size_t>(moved) * kBytesPerSector);
    if (onTransfer)
        onTransfer(SectorNumber(cylinder, head, sector), count);
    return moved < count ? 1 : 0;
}

void DriveModel::Reset()
{
    m_now += m_timing.commandLatency;
}

InstalledDriveModel::InstalledDriveModel(DriveModel& model)
{
    UseBackend(&kModelBackend);
    g_installed = &model;
}

InstalledDriveModel::~InstalledDriveModel()
{
    UseBackend(nullptr);
    g_installed = nullptr;
}
