// Carries a rescue's progress from the job's thread to the disk picture on
// the user-interface thread, without holding up the job: the job's map
// listener only appends to a list under a short lock, and the window's
// timer drains that list into the picture at its own pace.
//
// The picture's states follow the map: not tried, read (finished), failed
// and waiting for another try (non-trimmed, non-scraped, and bad while the
// rescue may still retry it), unreadable (bad once the rescue is over),
// and being read: the sector the rescue is at, or during the pass over
// whole tracks the untried run of its track from there.
#pragma once

#include "controls/disk_map.h"
#include "rescue/rescue_map.h"

#include <functional>
#include <mutex>
#include <optional>
#include <utility>
#include <vector>

// The picture's state of a sector in a map's state.  `over`: the rescue
// has ended, so a bad sector will not be tried again in this run.
CellState CellStateOf(SectorState state, bool over);

class CRescueFeed : public RescueMapListener {
public:
    // Sets a cell of the picture; called on the draining thread.
    using CellSink = std::function<void(int sector, CellState state)>;
    // The disk's geometry became known: a new picture of that shape.
    using BeginSink = std::function<void(const DiskGeometry& geometry)>;

    // A feed whose disk the job will tell (MapBegins); until then it has no
    // sectors.
    CRescueFeed() = default;
    // A feed for the map `start` of a disk of `sectorsPerTrack`, starting
    // from its states (a resumed map), not yet over.
    CRescueFeed(const RescueMap& start, int sectorsPerTrack);

    // The job's side, on its thread.
    void MapBegins(const RescueMap& map, const DiskGeometry& geometry) override;
    void SectorChanged(int sector, SectorState state) override;
    void PositionChanged(RescuePhase phase, int pass, int sector) override;

    // The window's side: where the job has told the disk since the last
    // call, hands its geometry to `begin` and every cell to `sink`; then
    // every change since, cells no longer being read included.  Cheap when
    // nothing changed.
    void Drain(const CellSink& sink, const BeginSink& begin = {});
    int Sectors() const { return static_cast<int>(m_states.size()); }

    // Every cell's present state, for a new picture.
    void PaintAll(const CellSink& sink) const;

    // The rescue ended: nothing is being read any more, and bad sectors are
    // shown unreadable when `complete` (every pass ran) and as waiting for
    // a retry otherwise (a cancelled rescue resumes them).  Call on the
    // draining thread after the job's last change.
    void Finish(bool complete, const CellSink& sink, const BeginSink& begin = {});

    // What the map holds as far as drained, and where the rescue was.
    SectorState StateOf(int sector) const { return m_states[static_cast<std::size_t>(sector)]; }
    int Count(SectorState state) const;
    RescuePhase Phase() const { return m_position.phase; }
    int Pass() const { return m_position.pass; }
    int Sector() const { return m_position.sector; }

private:
    struct Position {
        RescuePhase phase;
        int pass;
        int sector;
    };
    void ShowReading(const Position& position, const CellSink& sink);
    void ClearReading(const CellSink& sink);
    CellState Shown(int sector) const;

    struct Beginning {
        std::vector<SectorState> states;
        DiskGeometry geometry;
    };

    // Shared with the job's thread.
    std::mutex m_lock;
    std::optional<Beginning> m_pendingBeginning;
    std::vector<std::pair<int, SectorState>> m_pendingChanges;
    bool m_positionPending = false;
    Position m_pendingPosition{RescuePhase::Copying, 1, 0};

    // The draining thread's own.
    std::vector<SectorState> m_states;
    Position m_position{RescuePhase::Copying, 1, 0};
    std::vector<int> m_reading;
    int m_sectorsPerTrack = 1;
    bool m_over = false;
    bool m_complete = false;
};
