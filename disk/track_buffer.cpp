#include "disk/track_buffer.h"

#include <algorithm>
#include <cstring>

namespace {
std::uint64_t Bit(int sector)
{
    return std::uint64_t{1} << (sector - 1);
}
}  // namespace

bool TrackBuffer::WithinGeometry(int cylinder, int sector, int head) const
{
    return cylinder >= 0 && cylinder < m_geometry.Cylinders() && head >= 0 &&
           head < m_geometry.Heads() && sector >= 1 && sector <= SectorsPerTrack();
}

int TrackBuffer::Read(const SectorBackend& backend, std::uint8_t* buffer, int cylinder,
                      int sector, int head)
{
    if (!m_enabled || !WithinGeometry(cylinder, sector, head))
        return backend.readSectors(buffer, cylinder, sector, head, 1, nullptr);
    // The medium is the truth for a read: what was handed over goes first.
    if (WritePending(backend) != 0)
        return 1;
    const int track = TrackNumber(cylinder, head);
    const bool buffered = track == m_readTrack && (m_unserved & Bit(sector)) != 0;
    if (!buffered && track != m_singleSectorTrack)
        ReadAhead(backend, cylinder, head);
    if (track != m_readTrack || (m_unserved & Bit(sector)) == 0)
        return backend.readSectors(buffer, cylinder, sector, head, 1, nullptr);
    std::memcpy(buffer, Slot(sector - 1), kBytesPerSector);
    m_unserved &= ~Bit(sector);
    return 0;
}

// A track read that fails keeps the sectors that arrived before the
// failure; the rest of the track is read sector by sector.
void TrackBuffer::ReadAhead(const SectorBackend& backend, int cylinder, int head)
{
    Drop();
    m_readTrack = TrackNumber(cylinder, head);
    ReadShortfall shortfall;
    if (backend.readSectors(m_data.data(), cylinder, 1, head, SectorsPerTrack(), &shortfall) == 0) {
        m_unserved = WholeTrack();
        return;
    }
    const int arrived = std::clamp(shortfall.arrived, 0, SectorsPerTrack() - 1);
    m_unserved = (std::uint64_t{1} << arrived) - 1;
    m_singleSectorTrack = m_readTrack;
}

int TrackBuffer::Write(const SectorBackend& backend, const std::uint8_t* buffer, int cylinder,
                       int sector, int head)
{
    if (!m_enabled || !WithinGeometry(cylinder, sector, head))
        return backend.writeSectors(buffer, cylinder, sector, head, 1);
    const int track = TrackNumber(cylinder, head);
    if (track != m_writeTrack) {
        if (WritePending(backend) != 0)
            return 1;
        // The medium changes under whatever was read ahead; the buffer now
        // collects this track.
        Drop();
        m_writeTrack = track;
    }
    std::memcpy(Slot(sector - 1), buffer, kBytesPerSector);
    m_pending |= Bit(sector);
    return m_pending == WholeTrack() ? WritePending(backend) : 0;
}

// Writes each run of consecutive pending sectors in one transfer, in
// order, and stops at the first run that fails.
int TrackBuffer::WritePending(const SectorBackend& backend)
{
    int result = 0;
    int index = 0;
    while (result == 0 && index < SectorsPerTrack()) {
        if ((m_pending & Bit(index + 1)) == 0) {
            ++index;
            continue;
        }
        int count = 1;
        while (index + count < SectorsPerTrack() && (m_pending & Bit(index + count + 1)) != 0)
            ++count;
        result = WriteRun(backend, index, count);
        index += count;
    }
    m_pending = 0;
    m_writeTrack = kNoTrack;
    return result;
}

// A run that fails as a whole is written again sector by sector, so that
// the medium holds every sector before the first bad one and the error is
// that sector's.
int TrackBuffer::WriteRun(const SectorBackend& backend, int firstIndex, int count)
{
    const int cylinder = m_writeTrack / m_geometry.Heads();
    const int head = m_writeTrack % m_geometry.Heads();
    if (backend.writeSectors(Slot(firstIndex), cylinder, firstIndex + 1, head, count) == 0)
        return 0;
    if (count == 1)
        return 1;
    for (int index = firstIndex; index < firstIndex + count; ++index) {
        if (backend.writeSectors(Slot(index), cylinder, index + 1, head, 1) != 0)
            return 1;
    }
    return 0;
}

int TrackBuffer::Flush(const SectorBackend& backend)
{
    // On a failed write the error must stay that write's, so the backend is
    // not asked to flush after it.
    if (WritePending(backend) != 0)
        return 1;
    Drop();
    return backend.flush();
}

void TrackBuffer::Reset(const SectorBackend& backend)
{
    WritePending(backend);
    Drop();
    backend.reset();
}

void TrackBuffer::Release(const SectorBackend& backend)
{
    WritePending(backend);
    Drop();
    backend.release();
}

void TrackBuffer::SetEnabled(const SectorBackend& backend, bool on)
{
    WritePending(backend);
    Drop();
    m_enabled = on;
}

void TrackBuffer::UseGeometry(const SectorBackend& backend, const DiskGeometry& geometry)
{
    WritePending(backend);
    Drop();
    m_geometry = geometry;
}

void TrackBuffer::Drop()
{
    m_readTrack = kNoTrack;
    m_writeTrack = kNoTrack;
    m_singleSectorTrack = kNoTrack;
    m_unserved = 0;
    m_pending = 0;
}
