// Track-at-a-time transfers above any sector backend.
//
// The disk turns under the head whether or not anyone is asking for data: a
// command for the next sector that arrives after that sector has begun to
// pass waits a whole turn (200 ms).  Moving one track per command lets the
// drive, not the command latency, set the pace.  This layer keeps the sector
// layer's single-sector contract and turns it into track transfers:
//
// Reads.  The first request for a sector of a track reads the whole track in
// one transfer and keeps it; the other sectors of that track are served from
// the buffer, each at most once: the buffer is a read-ahead, not a cache, so
// a sector asked for again is read from the medium again.  When the track
// read fails, the sectors that arrived before the failure are served from
// the buffer all the same, and the others of that track are read one by
// one, so a failure is reported for the very sector that failed, with that
// sector's error, and no sector before it is read twice.
//
// Writes.  Sectors handed over are collected per track and written in one
// transfer when their track is complete, before any other transfer, and on
// Flush, Reset and Release, so after a successful Flush every sector handed
// over is on the medium.  A failed write is retried sector by sector in
// order and stops at the first sector that fails: the medium then holds the
// sectors before it, none after it, and the error left for LastErrorText is
// that sector's.  Failed or not, written sectors leave the buffer.
//
// Reset and Release drop everything the buffer holds, so a disk changed in
// between is never served from it.
//
// Sectors are addressed by number.  A track is one head of one cylinder of
// the geometry in use, up to 36 sectors (2.88 MB).  Numbers outside that
// geometry go to the backend as they are.  Each drive has its own buffer;
// not thread-safe, like the drive it serves.
#pragma once

#include "disk/disk_format.h"
#include "disk/sector_backend.h"

#include <array>
#include <cstdint>

class TrackBuffer {
public:
    // Transfers of sector number n, with the drive's results: 0 success,
    // 1 failure with the error left for the backend's LastErrorText.
    int Read(SectorBackend& backend, std::uint8_t* buffer, int n);
    int Write(SectorBackend& backend, const std::uint8_t* buffer, int n);

    // Writes out the pending sectors, then asks the backend to put
    // everything on the medium.
    int Flush(SectorBackend& backend);

    // Writes out the pending sectors (the outcome is not reported; callers
    // that must know flush first), drops the buffer and resets or releases
    // the backend.
    void Reset(SectorBackend& backend);
    void Release(SectorBackend& backend);

    // Off: every sector is a transfer of its own.  Switching writes out the
    // pending sectors and drops the buffer.
    void SetEnabled(SectorBackend& backend, bool on);

    // Tracks of `geometry` from now on.  Writes out the pending sectors (of
    // the old geometry) and drops the buffer.
    void UseGeometry(SectorBackend& backend, const DiskGeometry& geometry);

private:
    static constexpr int kNoTrack = -1;
    static constexpr int kBytesPerSector = DiskGeometry::kBytesPerSector;

    std::uint64_t WholeTrack() const { return (std::uint64_t{1} << SectorsPerTrack()) - 1; }
    int SectorsPerTrack() const { return m_geometry.SectorsPerTrack(); }
    bool WithinGeometry(int n) const { return n >= 0 && n < m_geometry.TotalSectors(); }
    int TrackOf(int n) const { return n / SectorsPerTrack(); }
    int FirstOfTrack(int track) const { return track * SectorsPerTrack(); }

    void ReadAhead(SectorBackend& backend, int track);
    int WritePending(SectorBackend& backend);
    int WriteRun(SectorBackend& backend, int firstIndex, int count);
    void Drop();
    std::uint8_t* Slot(int index) { return m_data.data() + index * kBytesPerSector; }

    bool m_enabled = true;
    DiskGeometry m_geometry = StandardFormat().geometry;
    // Track number (sector number / sectors a track) whose sectors m_data holds, read
    // from the medium (m_readTrack) or handed over for writing
    // (m_writeTrack); at most one of them is set.
    int m_readTrack = kNoTrack;
    int m_writeTrack = kNoTrack;
    std::uint64_t m_unserved = 0;  // read-ahead sectors not yet handed out, bit i = i-th of the track
    std::uint64_t m_pending = 0;   // sectors handed over and not yet written
    // A track whose whole-track read failed: its sectors that did not
    // arrive are read singly.
    int m_singleSectorTrack = kNoTrack;
    std::array<std::uint8_t, kMostSectorsPerTrack * kBytesPerSector> m_data{};
};
