#include "rescue/rescue_passes.h"

#include <algorithm>
#include <optional>
#include <vector>

namespace {
bool NeedsScraping(SectorState state)
{
    return state == SectorState::NonTrimmed || state == SectorState::NonScraped;
}
}  // namespace

RescuePasses::RescuePasses(Drive& drive, const DiskGeometry& geometry, RescueMap& map,
                           PutSector put, Checkpoint checkpoint, const std::atomic<int>& running,
                           int retries)
    : m_drive(drive), m_geometry(geometry), m_map(map), m_put(std::move(put)), m_checkpoint(std::move(checkpoint)),
      m_running(running), m_retries(retries),
      m_failed(static_cast<std::size_t>(geometry.TotalSectors()), false)
{
}

RescueEnd RescuePasses::Run()
{
    const bool hadFinished = m_map.Count(SectorState::Finished) > 0;
    if (!Copying())
        return Ending();
    // A drive that gives nothing at all is most likely no drive with a
    // disk in it: reading every sector singly would only wear it.
    if (m_copyingTried && m_copyingRead == 0 && !hadFinished)
        return RescueEnd::NothingRead;
    bool carryOn = Scraping();
    for (int pass = 1; carryOn && pass <= m_retries && m_map.Count(SectorState::Bad) > 0; ++pass)
        carryOn = Retrying(pass);
    if (!carryOn)
        return Ending();
    KeepBestBytesOfBadSectors();
    m_map.SetPosition(RescuePhase::Finished, m_map.Pass(), m_map.Position());
    return Save() ? RescueEnd::Done : RescueEnd::Failed;
}

RescueEnd RescuePasses::Ending() const
{
    if (m_saveFailed)
        return RescueEnd::Failed;
    return Stopped() ? RescueEnd::Cancelled : RescueEnd::Failed;
}

bool RescuePasses::StopHere()
{
    Save();
    return false;
}

bool RescuePasses::Save()
{
    if (!m_checkpoint())
        m_saveFailed = true;
    return !m_saveFailed;
}

// Each run of untried sectors of a track is one transfer.
bool RescuePasses::Copying()
{
    const int spt = m_geometry.SectorsPerTrack();
    std::vector<std::uint8_t> data(static_cast<std::size_t>(spt) * DiskGeometry::kBytesPerSector);
    for (int track = 0; track < m_geometry.Tracks(); ++track) {
        const int first = track * spt;
        bool changed = false;
        for (int start = first; start < first + spt;) {
            if (m_map.State(start) != SectorState::NonTried) {
                ++start;
                continue;
            }
            if (Stopped())
                return StopHere();
            int count = 1;
            while (start + count < first + spt && m_map.State(start + count) == SectorState::NonTried)
                ++count;
            start += CopyRun(start, count, data.data());
            changed = true;
        }
        if (changed && !Save())
            return false;
    }
    return true;
}

// A transfer that fails keeps the sectors that arrived before the failure.
// Where the drive named the sector it failed at (a floppy controller stops
// there and tells where), that sector is bad, as ddrescue's trimming marks
// the sector at a failed edge, and the copying goes on after it: the drive
// has not gone over the rest of the run yet.  Otherwise the system went
// over the whole run (it reads ahead through its cache, and fails a page
// as a whole), so a second read of the rest would go over any other bad
// sector in it once more: the rest of the run is left for scraping, where
// every sector is read once on its own.
int RescuePasses::CopyRun(int start, int count, std::uint8_t* data)
{
    constexpr int kSectorBytes = DiskGeometry::kBytesPerSector;
    m_map.SetPosition(RescuePhase::Copying, 1, start);
    m_copyingTried = true;
    ReadShortfall shortfall;
    const bool read = m_drive.ReadSectorRun(data, start, count, shortfall) == 0;
    const int arrived = read ? count : std::clamp(shortfall.arrived, 0, count - 1);
    for (int i = 0; i < arrived; ++i) {
        m_put(start + i, data + i * kSectorBytes);
        m_map.SetState(start + i, SectorState::Finished);
        Examine(start + i, nullptr);
    }
    m_copyingRead += arrived;
    if (read)
        return count;
    if (shortfall.failing == 1) {
        MarkFailed(start + arrived);
        return arrived + 1;
    }
    for (int i = arrived; i < count; ++i)
        m_map.SetState(start + i, SectorState::NonTrimmed);
    return count;
}

// A track's sectors alternate: sectors 1, 3, 5 ... and then 2, 4, 6 ...
// A drive that takes longer to accept a command than the gap after a
// sector (a USB drive's few milliseconds) misses the next sector and waits
// a whole turn for it, but still catches the one after; read in this order
// a track costs two turns at any command latency, not a turn per sector.
std::vector<int> RescuePasses::ScrapingOrder(int track) const
{
    const int spt = m_geometry.SectorsPerTrack();
    std::vector<int> order;
    for (int start : {0, 1})
        for (int offset = start; offset < spt; offset += 2)
            order.push_back(track * spt + offset);
    return order;
}

bool RescuePasses::Scraping()
{
    for (int track = 0; track < m_geometry.Tracks(); ++track) {
        bool changed = false;
        for (int n : ScrapingOrder(track)) {
            if (!NeedsScraping(m_map.State(n)))
                continue;
            if (Stopped())
                return StopHere();
            m_map.SetPosition(RescuePhase::Scraping, 1, n);
            ReadSingle(n);
            changed = true;
        }
        if (changed && !Save())
            return false;
    }
    return true;
}

// Odd passes go from the end of the disk to its start, even ones forward.
bool RescuePasses::Retrying(int pass)
{
    std::vector<int> bad = m_map.SectorsIn(SectorState::Bad);
    if (pass % 2 == 1)
        std::reverse(bad.begin(), bad.end());
    const int spt = m_geometry.SectorsPerTrack();
    // The pass begins before the head moves away for its first track.
    if (!bad.empty())
        m_map.SetPosition(RescuePhase::Retrying, pass, bad.front());
    int previousTrack = -1;
    for (std::size_t i = 0; i < bad.size(); ++i) {
        const int n = bad[i];
        if (Stopped())
            return StopHere();
        const int track = n / spt;
        if (track != previousTrack) {
            if (previousTrack >= 0 && !Save())
                return false;
            const CHSAddress at = m_geometry.ToCHS(n);
            MoveHeadAwayAndBack(at.cylinder, at.head);
            previousTrack = track;
        }
        m_map.SetPosition(RescuePhase::Retrying, pass, n);
        ReadSingle(n);
    }
    return Save();
}

void RescuePasses::MarkFailed(int sector)
{
    m_map.SetState(sector, SectorState::Bad);
    m_failed[static_cast<std::size_t>(sector)] = true;
}

bool RescuePasses::ReadSingle(int sector)
{
    std::uint8_t data[DiskGeometry::kBytesPerSector];
    const bool read = m_drive.ReadSectorFromMedium(data, sector) == 0;
    if (read) {
        m_put(sector, data);
        m_map.SetState(sector, SectorState::Finished);
        Examine(sector, nullptr);
    } else {
        MarkFailed(sector);
    }
    return read;
}

// A read on the far side of the disk sends the head there, and the next
// read brings it back: a worn disk often reads after the head has settled
// on its track afresh.  The read goes to the sector farthest away on the
// same head (then the other) that is rescued and never failed here, so
// that moving the head costs no damaged or weak sector a read; where the
// far half has none, the head stays.  What the far read gives is not used.
void RescuePasses::MoveHeadAwayAndBack(int cylinder, int head)
{
    const std::optional<int> far = FarReadSector(cylinder, head);
    if (!far)
        return;
    std::uint8_t data[DiskGeometry::kBytesPerSector];
    m_drive.ReadSectorFromMedium(data, *far);
}

std::optional<int> RescuePasses::FarReadSector(int cylinder, int head) const
{
    const int cylinders = m_geometry.Cylinders();
    const bool towardsTheEnd = cylinder < cylinders / 2;
    const int spt = m_geometry.SectorsPerTrack();
    for (int step = 0; step < cylinders / 2; ++step) {
        const int far = towardsTheEnd ? cylinders - 1 - step : step;
        for (int side : {head, 1 - head}) {
            if (side < 0 || side >= m_geometry.Heads())
                continue;
            const int first = m_geometry.SectorNumber(far, side, 1);
            for (int n = first; n < first + spt; ++n)
                if (m_map.State(n) == SectorState::Finished && !m_failed[static_cast<std::size_t>(n)])
                    return n;
        }
    }
    return std::nullopt;
}

SectorFinding RescuePasses::Examine(int sector, std::uint8_t* buffer)
{
    const SectorFinding finding = m_drive.Examine(sector, buffer);
    if (finding.note.empty())
        m_notes.erase(sector);
    else
        m_notes[sector] = SectorNote{finding.note, false};
    return finding;
}

// The sector stays bad in the map: its bytes are a guess, and a rescue
// resumed, with this drive or another, tries it again.
void RescuePasses::KeepBestBytesOfBadSectors()
{
    for (const int n : m_map.SectorsIn(SectorState::Bad)) {
        std::uint8_t data[DiskGeometry::kBytesPerSector];
        const SectorFinding finding = Examine(n, m_keepBestBytes ? data : nullptr);
        if (!finding.bytesKept)
            continue;
        m_put(n, data);
        m_notes[n].bytesKept = true;
    }
}
