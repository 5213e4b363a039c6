#include "disk/track_buffer.h"

#include <algorithm>
#include <cstring>

namespace {
// Bit of the index-th sector of a track (from 0).
std::uint64_t Bit(int index)
{
    return std::uint64_t{1} << index;
}
}  // namespace

int TrackBuffer::Read(SectorBackend& backend, std::uint8_t* buffer, int n)
{
    if (!m_enabled || !WithinGeometry(n))
        return backend.ReadSectors(buffer, n, 1, nullptr);
    // The medium is the truth for a read: what was handed over goes first.
    if (WritePending(backend) != 0)
        return 1;
    const int track = TrackOf(n);
    const int index = n - FirstOfTrack(track);
    const bool buffered = track == m_readTrack && (m_unserved & Bit(index)) != 0;
    if (!buffered && track != m_singleSectorTrack)
        ReadAhead(backend, track);
    if (track != m_readTrack || (m_unserved & Bit(index)) == 0)
        return backend.ReadSectors(buffer, n, 1, nullptr);
    std::memcpy(buffer, Slot(index), kBytesPerSector);
    m_unserved &= ~Bit(index);
    return 0;
}

// A track read that fails keeps the sectors that arrived before the
// failure; the rest of the track is read sector by sector.
void TrackBuffer::ReadAhead(SectorBackend& backend, int track)
{
    Drop();
    m_readTrack = track;
    ReadShortfall shortfall;
    if (backend.ReadSectors(m_data.data(), FirstOfTrack(track), SectorsPerTrack(), &shortfall) == 0) {
        m_unserved = WholeTrack();
        return;
    }
    const int arrived = std::clamp(shortfall.arrived, 0, SectorsPerTrack() - 1);
    m_unserved = (std::uint64_t{1} << arrived) - 1;
    m_singleSectorTrack = m_readTrack;
}

int TrackBuffer::Write(SectorBackend& backend, const std::uint8_t* buffer, int n)
{
    if (!m_enabled || !WithinGeometry(n))
        return backend.WriteSectors(buffer, n, 1);
    const int track = TrackOf(n);
    if (track != m_writeTrack) {
        if (WritePending(backend) != 0)
            return 1;
        // The medium changes under whatever was read ahead; the buffer now
        // collects this track.
        Drop();
        m_writeTrack = track;
    }
    const int index = n - FirstOfTrack(track);
    std::memcpy(Slot(index), buffer, kBytesPerSector);
    m_pending |= Bit(index);
    return m_pending == WholeTrack() ? WritePending(backend) : 0;
}

// Writes each run of consecutive pending sectors in one transfer, in
// order, and stops at the first run that fails.
int TrackBuffer::WritePending(SectorBackend& backend)
{
    int result = 0;
    int index = 0;
    while (result == 0 && index < SectorsPerTrack()) {
        if ((m_pending & Bit(index)) == 0) {
            ++index;
            continue;
        }
        int count = 1;
        while (index + count < SectorsPerTrack() && (m_pending & Bit(index + count)) != 0)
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
int TrackBuffer::WriteRun(SectorBackend& backend, int firstIndex, int count)
{
    const int first = FirstOfTrack(m_writeTrack);
    if (backend.WriteSectors(Slot(firstIndex), first + firstIndex, count) == 0)
        return 0;
    if (count == 1)
        return 1;
    for (int index = firstIndex; index < firstIndex + count; ++index) {
        if (backend.WriteSectors(Slot(index), first + index, 1) != 0)
            return 1;
    }
    return 0;
}

int TrackBuffer::Flush(SectorBackend& backend)
{
    // On a failed write the error must stay that write's, so the backend is
    // not asked to flush after it.
    if (WritePending(backend) != 0)
        return 1;
    Drop();
    return backend.Flush();
}

void TrackBuffer::Reset(SectorBackend& backend)
{
    WritePending(backend);
    Drop();
    backend.Reset();
}

void TrackBuffer::Release(SectorBackend& backend)
{
    WritePending(backend);
    Drop();
    backend.Release();
}

void TrackBuffer::SetEnabled(SectorBackend& backend, bool on)
{
    WritePending(backend);
    Drop();
    m_enabled = on;
}

void TrackBuffer::UseGeometry(SectorBackend& backend, const DiskGeometry& geometry)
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
