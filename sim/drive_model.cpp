#include "sim/drive_model.h"

#include "disk/sector_backend.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <string>

// The figures:
// - The medium turns at its format's speed (300 rpm, 200 ms a turn; 360 rpm
//   for 5.25-inch high density) and moves its format's data rate (250
//   kbit/s double density, 500 high, 1000 extra), so one byte on the track
//   passes in 32, 16 or 8 us; a 1.44 MB track turns 12,500 bytes.
// - A track is laid out in the IBM System/34 MFM format that PC controllers
//   (NEC uPD765, Intel 82077AA and their successors) write: after the index
//   hole gap 4a (80 bytes), sync (12), the index mark (4) and gap 1 (50);
//   then per sector sync (12), ID mark (4), ID (4), CRC (2), gap 2 (22),
//   sync (12), data mark (4), 512 data bytes, CRC (2) and gap 3, the format
//   gap of the disk type: 84 bytes (54h) for 1.2 MB, 1.44 MB and 2.88 MB,
//   80 (50h) for double density, 12 (0Ch) for DMF, whose 21 sectors leave
//   no room for more; gap 4b fills the rest of the turn.  A 1.44 MB sector
//   thus passes in 658 bytes, 10.528 ms, of which the last 84 bytes, 1.344
//   ms, are gap 3: a command for the next sector that reaches the drive
//   within gap 3 gets it in the same turn.
// - The head steps 3 ms per cylinder and settles 15 ms, the track-to-track
//   and settling times of 3.5-inch high-density drives (TEAC FD-235HF, Sony
//   MPF920 and their kind), taken for every drive.  Choosing the other head
//   is electronic and taken as free.  Sectors are not skewed between
//   tracks, as on a disk formatted by DOS or Windows, so after a step sector
//   1 has passed and comes round again only after most of a turn.
// - Command latency, from the moment the host issues a command to the moment
//   the drive acts on it: about 0.1 ms for a controller on the mainboard,
//   which the driver hands a few command bytes; about 3 ms for a USB drive,
//   where every command is a mass-storage command, data and status block
//   travelling in 1 ms USB frames through the drive's own controller.
// - The retries on a sector that does not read are whole turns: the
//   controller finds the sector again only when it comes round.  A driver
//   tries a failing read several times, recalibrating on the way, before
//   it reports it; how many turns that costs is the mechanics' choice
//   (none by default).  The motor's spin-up is left out.

namespace {
constexpr std::int64_t kTrackLeadIn = 80 + 12 + 4 + 50;  // gap 4a, sync, index mark, gap 1
constexpr std::int64_t kIdField = 12 + 4 + 4 + 2;
constexpr std::int64_t kGap2 = 22;
constexpr std::int64_t kDataField = 12 + 4 + DiskGeometry::kBytesPerSector + 2;

std::int64_t Gap3Bytes(const DiskFormat& format)
{
    switch (format.geometry.SectorsPerTrack()) {
    case 8:
    case 9:
        return 80;
    case 21:
        return 12;
    default:
        return 84;
    }
}

// Where the sectors of one format pass under the head.
struct TrackLayout {
    explicit TrackLayout(const DiskFormat& format)
        : byteTime(8'000'000 / format.timing.dataRateKbitPerSecond),
          turn((60'000'000'000 + format.timing.rpm / 2) / format.timing.rpm),
          sectorBytes(kIdField + kGap2 + kDataField + Gap3Bytes(format))
    {
    }

    // Where on the turn sector s begins: the start of its ID field.
    std::int64_t SectorStart(int sector) const
    {
        return (kTrackLeadIn + (sector - 1) * sectorBytes) * byteTime;
    }

    // From the start of a run's first sector to the end of the data field
    // of its `count`-th sector.
    std::int64_t RunTime(int count) const
    {
        return ((count - 1) * sectorBytes + kIdField + kGap2 + kDataField) * byteTime;
    }

    // The wait from `now` until the start of sector s comes under the head.
    std::int64_t WaitFor(std::int64_t now, int sector) const
    {
        const std::int64_t position = now % turn;
        const std::int64_t start = SectorStart(sector);
        return start >= position ? start - position : turn - position + start;
    }

    // True when every sector of a track fits in one turn.
    bool Fits(int sectorsPerTrack) const { return SectorStart(sectorsPerTrack + 1) <= turn; }

    std::int64_t byteTime;
    std::int64_t turn;
    std::int64_t sectorBytes;
};

std::int64_t SeekTime(const DriveMechanics& mechanics, int from, int to)
{
    if (from == to)
        return 0;
    return std::abs(to - from) * mechanics.stepTime + mechanics.settleTime;
}

std::string DescribeSector(const DiskGeometry& geometry, int n)
{
    const CHSAddress a = geometry.ToCHS(n);
    char text[96];
    std::snprintf(text, sizeof text, "sector %d (cylinder %d, head %d, sector %d)", n, a.cylinder,
                  a.head, a.sector);
    return text;
}

// The model under a drive: sector numbers become the controller's
// addresses in the drive's geometry.
class ModelBackend : public SectorBackend {
public:
    explicit ModelBackend(DriveModel& model) : m_model(model) {}

    int ReadSectors(std::uint8_t* buffer, int first, int count, ReadShortfall* shortfall) override
    {
        const CHSAddress a = Geometry().ToCHS(first);
        return m_model.ReadSectors(buffer, a.cylinder, a.sector, a.head, count, shortfall);
    }
    int WriteSectors(const std::uint8_t* buffer, int first, int count) override
    {
        const CHSAddress a = Geometry().ToCHS(first);
        return m_model.WriteSectors(buffer, a.cylinder, a.sector, a.head, count);
    }
    int Flush() override { return 0; }
    void Reset() override { m_model.Reset(); }
    void Release() override {}
    int Measure(DiskGeometry& geometry, std::string&) override
    {
        geometry = m_model.Geometry();
        return 0;
    }
    std::string LastErrorText() const override { return m_model.LastErrorText(); }

private:
    DriveModel& m_model;
};
}  // namespace

DriveMechanics DriveMechanics::BuiltIn()
{
    return WithLatency(100'000);
}

DriveMechanics DriveMechanics::Usb()
{
    return WithLatency(3'000'000);
}

DriveMechanics DriveMechanics::WithLatency(std::int64_t commandLatency)
{
    DriveMechanics mechanics;
    mechanics.commandLatency = commandLatency;
    return mechanics;
}

DriveModel::DriveModel(DriveMechanics mechanics, std::vector<std::uint8_t> disk)
    : m_mechanics(mechanics)
{
    InsertDisk(std::move(disk));
}

void DriveModel::InsertDisk(std::vector<std::uint8_t> disk)
{
    const DiskFormat* format = FormatOfSize(static_cast<long long>(disk.size()));
    if (format == nullptr)
        throw std::invalid_argument("a modelled disk has the size of a known format, not " +
                                    ByteCountText(static_cast<long long>(disk.size())));
    if (!TrackLayout(*format).Fits(format->geometry.SectorsPerTrack()))
        throw std::logic_error(std::string("the sectors of ") + format->name +
                               " do not fit in a turn");
    m_format = format;
    m_disk = std::move(disk);
    m_readsOver.assign(static_cast<std::size_t>(format->geometry.TotalSectors()), 0);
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

int DriveModel::ReadsOver(int sectorNumber) const
{
    if (sectorNumber < 0 || sectorNumber >= static_cast<int>(m_readsOver.size()))
        return 0;
    return m_readsOver[static_cast<std::size_t>(sectorNumber)];
}

double DriveModel::ElapsedSeconds() const
{
    return static_cast<double>(m_now) / 1e9;
}

double DriveModel::FloorSeconds(const DriveMechanics& mechanics, const DiskFormat& format)
{
    const TrackLayout layout(format);
    const DiskGeometry& geometry = format.geometry;
    std::int64_t now = 0;
    int cylinder = 0;
    for (int track = 0; track < geometry.Tracks(); ++track) {
        now += SeekTime(mechanics, cylinder, track / geometry.Heads());
        cylinder = track / geometry.Heads();
        now += layout.WaitFor(now, 1) + layout.RunTime(geometry.SectorsPerTrack());
    }
    return static_cast<double>(now) / 1e9;
}

bool DriveModel::CheckAddress(int cylinder, int sector, int head, int count)
{
    const DiskGeometry& geometry = m_format->geometry;
    const bool valid = cylinder >= 0 && cylinder < geometry.Cylinders() && head >= 0 &&
                       head < geometry.Heads() && sector >= 1 && count >= 1 &&
                       sector + count - 1 <= geometry.SectorsPerTrack();
    if (!valid)
        m_lastError = "The modelled drive has no sectors " + std::to_string(sector) + " to " +
                      std::to_string(sector + count - 1) + " at cylinder " +
                      std::to_string(cylinder) + ", head " + std::to_string(head) + ".";
    return valid;
}

int DriveModel::Transfer(int cylinder, int sector, int head, int count,
                         const std::set<int>& failing, const char* verb)
{
    const TrackLayout layout(*m_format);
    const int first = m_format->geometry.SectorNumber(cylinder, head, sector);
    int moved = 0;
    while (moved < count && failing.count(first + moved) == 0)
        ++moved;
    const int passed = moved < count ? moved + 1 : count;  // a failing sector still passes

    m_now += m_mechanics.commandLatency;
    m_now += SeekTime(m_mechanics, m_cylinder, cylinder);
    m_cylinder = cylinder;
    m_now += layout.WaitFor(m_now, sector) + layout.RunTime(passed);
    const bool reading = &failing == &m_readFailures;
    if (moved < count && reading)
        m_now += m_mechanics.failedReadTurns * layout.turn;
    for (int n = first; reading && n < first + passed; ++n)
        ++m_readsOver[static_cast<std::size_t>(n)];
    ++m_transfers;
    if (moved < count && count == 1)
        m_lastError = "The modelled disk has a bad " + DescribeSector(m_format->geometry, first) +
                      ": it cannot be " + verb + ".";
    else if (moved < count)  // like a drive's, the error does not say which sector
        m_lastError = "Sectors " + std::to_string(first) + " to " +
                      std::to_string(first + count - 1) + " cannot all be " + verb + ".";
    return moved;
}

int DriveModel::ReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count,
                            ReadShortfall* shortfall)
{
    if (!CheckAddress(cylinder, sector, head, count)) {
        TellShortfall(shortfall, 0, 0);
        return 1;
    }
    const int moved = Transfer(cylinder, sector, head, count, m_readFailures, "read");
    const int first = m_format->geometry.SectorNumber(cylinder, head, sector);
    const long offset = long{first} * DiskGeometry::kBytesPerSector;
    std::memcpy(buffer, m_disk.data() + offset,
                static_cast<std::size_t>(moved) * DiskGeometry::kBytesPerSector);
    if (moved < count)
        TellShortfall(shortfall, moved, 1);  // the controller's result names the sector
    if (onTransfer)
        onTransfer(first, count);
    return moved < count ? 1 : 0;
}

int DriveModel::WriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head,
                             int count)
{
    if (!CheckAddress(cylinder, sector, head, count))
        return 1;
    const int moved = Transfer(cylinder, sector, head, count, m_writeFailures, "written");
    const int first = m_format->geometry.SectorNumber(cylinder, head, sector);
    const long offset = long{first} * DiskGeometry::kBytesPerSector;
    std::memcpy(m_disk.data() + offset, buffer,
                static_cast<std::size_t>(moved) * DiskGeometry::kBytesPerSector);
    if (onTransfer)
        onTransfer(first, count);
    return moved < count ? 1 : 0;
}

void DriveModel::Reset()
{
    m_now += m_mechanics.commandLatency;
}

DriveName ModelDrive(DriveModel& model, const std::string& path)
{
    return DriveName{path, [&model] { return std::make_unique<ModelBackend>(model); }};
}
