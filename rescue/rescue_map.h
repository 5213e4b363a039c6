// The state of every sector of a disk being rescued, kept as GNU ddrescue
// keeps it in its mapfile: the statuses are ddrescue's own characters, so a
// map Mirvel writes can be continued by ddrescue and the reverse.
//
// Invariant: the map holds exactly one state per sector of its disk; the
// disk's bytes are sectors * 512.  Every change of a sector's state is
// told to the listener, if one is set, on the thread that made it.
#pragma once

#include "disk/disk_format.h"

#include <cstdint>
#include <string>
#include <vector>

// A sector's state, as a status character of a ddrescue mapfile.
enum class SectorState : char {
    NonTried = '?',    // not read yet
    NonTrimmed = '*',  // in a track whose read failed; not tried on its own yet
    NonScraped = '/',  // as NonTrimmed, from a map where ddrescue trimmed the edges
    Bad = '-',         // read on its own and failed
    Finished = '+',    // read: its bytes are in the image
};

// What the rescue is doing, as ddrescue's status line says it.
enum class RescuePhase : char {
    Copying = '?',   // the pass over whole tracks
    Trimming = '*',
    Scraping = '/',  // the failed tracks sector by sector
    Retrying = '-',  // the retry passes over the bad sectors
    Finished = '+',
};

class RescueMap;

// Watches a map: a dialog's disk picture, a progress line.
class RescueMapListener {
public:
    virtual ~RescueMapListener() = default;
    // The work begins on `map` as it stands (a resumed map holds earlier
    // work), of a disk of `geometry`.  Called once, before any change; a
    // watcher that needs the disk's shape takes it here.
    virtual void MapBegins(const RescueMap& map, const DiskGeometry& geometry)
    {
        (void)map;
        (void)geometry;
    }
    virtual void SectorChanged(int sector, SectorState state) = 0;
    // The status line changed: the phase, its pass and where it is.
    virtual void PositionChanged(RescuePhase phase, int pass, int sector) = 0;
};

class RescueMap {
public:
    // A map of `sectors` sectors, none of them tried.
    explicit RescueMap(int sectors);

    int Sectors() const { return static_cast<int>(m_states.size()); }
    long long Bytes() const { return static_cast<long long>(Sectors()) * kSectorBytes; }

    SectorState State(int sector) const { return m_states[static_cast<std::size_t>(sector)]; }
    void SetState(int sector, SectorState state);
    int Count(SectorState state) const;
    // True when no sector is left to read or to retry: each is Finished.
    bool AllFinished() const { return Count(SectorState::Finished) == Sectors(); }
    // The sectors in `state`, in order.
    std::vector<int> SectorsIn(SectorState state) const;

    RescuePhase Phase() const { return m_phase; }
    int Pass() const { return m_pass; }
    int Position() const { return m_position; }  // a sector number
    void SetPosition(RescuePhase phase, int pass, int sector);

    // Set to nullptr to stop watching.  The listener must outlive the map
    // or be removed first.
    void SetListener(RescueMapListener* listener) { m_listener = listener; }

    static constexpr int kSectorBytes = DiskGeometry::kBytesPerSector;

private:
    std::vector<SectorState> m_states;
    RescuePhase m_phase = RescuePhase::Copying;
    int m_pass = 1;
    int m_position = 0;
    RescueMapListener* m_listener = nullptr;
};
