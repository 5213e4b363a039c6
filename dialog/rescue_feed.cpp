/*
 * Keeps the draining thread's copy of the map's sector states and turns it into picture cells. The
 * listener calls only queue work under m_lock. Drain swaps the queues out under the lock, then
 * applies a new beginning, the changes and the latest position without holding it, so sink calls
 * never hold up the job. m_reading remembers the cells painted as being read, so they can be
 * repainted from their state when the position moves.
 */
#include "dialog/rescue_feed.h"

#include <algorithm>

// A bad sector is unreadable only once `over`; until then it counts as failed and waiting, like
// non-trimmed and non-scraped ones.
CellState CellStateOf(SectorState state, bool over)
{
    switch (state) {
    case SectorState::NonTried: return CellState::NotTried;
    case SectorState::Finished: return CellState::Read;
    case SectorState::Bad: return over ? CellState::Unreadable : CellState::Failed;
    case SectorState::NonTrimmed:
    case SectorState::NonScraped: return CellState::Failed;
    }
    return CellState::NotTried;
}

// At least 1 sector a track, so the track arithmetic in ShowReading never divides by zero.
CRescueFeed::CRescueFeed(const RescueMap& start, int sectorsPerTrack)
    : m_sectorsPerTrack(std::max(sectorsPerTrack, 1))
{
    m_states.reserve(static_cast<std::size_t>(start.Sectors()));
    for (int n = 0; n < start.Sectors(); ++n)
        m_states.push_back(start.State(n));
}

// Copies the states before taking the lock, so the lock is held only for the hand-over. A new
// beginning drops the changes and position queued for the previous map, whose sector numbers no
// longer apply.
void CRescueFeed::MapBegins(const RescueMap& map, const DiskGeometry& geometry)
{
    Beginning beginning{{}, geometry};
    beginning.states.reserve(static_cast<std::size_t>(map.Sectors()));
    for (int n = 0; n < map.Sectors(); ++n)
        beginning.states.push_back(map.State(n));
    const std::lock_guard<std::mutex> hold(m_lock);
    m_pendingBeginning = std::move(beginning);
    m_pendingChanges.clear();
    m_positionPending = false;
}

// Every change is queued, so several changes to one sector are applied in order and the last one
// wins.
void CRescueFeed::SectorChanged(int sector, SectorState state)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_pendingChanges.emplace_back(sector, state);
}

// Only the latest position is kept; earlier ones not yet drained are overwritten.
void CRescueFeed::PositionChanged(RescuePhase phase, int pass, int sector)
{
    const std::lock_guard<std::mutex> hold(m_lock);
    m_pendingPosition = {phase, pass, sector};
    m_positionPending = true;
}

CellState CRescueFeed::Shown(int sector) const
{
    // A bad sector shows as unreadable only when the rescue is over and every pass ran.
    return CellStateOf(m_states[static_cast<std::size_t>(sector)], m_over && m_complete);
}

void CRescueFeed::Drain(const CellSink& sink, const BeginSink& begin)
{
    std::vector<std::pair<int, SectorState>> changes;
    std::optional<Beginning> beginning;
    bool positionChanged = false;
    Position position{};
    {
        const std::lock_guard<std::mutex> hold(m_lock);
        beginning.swap(m_pendingBeginning);
        changes.swap(m_pendingChanges);
        positionChanged = m_positionPending;
        position = m_pendingPosition;
        m_positionPending = false;
    }
    // A beginning replaces every state and clears m_reading before the changes queued after it are
    // applied.
    if (beginning) {
        m_states = std::move(beginning->states);
        m_sectorsPerTrack = std::max(beginning->geometry.SectorsPerTrack(), 1);
        m_reading.clear();
        if (begin)
            begin(beginning->geometry);
        PaintAll(sink);
    }
    const int sectors = static_cast<int>(m_states.size());
    for (const auto& [sector, state] : changes) {
        // Changes to sectors outside the current map are dropped, as before any beginning, when
        // there are no states.
        if (sector < 0 || sector >= sectors)
            continue;
        m_states[static_cast<std::size_t>(sector)] = state;
        // A sector read is no longer being read.
        std::erase(m_reading, sector);
        sink(sector, Shown(sector));
    }
    // After Finish, positions are ignored, so no cell is shown as being read again.
    if (positionChanged && !m_over) {
        m_position = position;
        ClearReading(sink);
        ShowReading(position, sink);
    }
}

int CRescueFeed::Count(SectorState state) const
{
    return static_cast<int>(std::count(m_states.begin(), m_states.end(), state));
}

void CRescueFeed::PaintAll(const CellSink& sink) const
{
    for (int n = 0; n < static_cast<int>(m_states.size()); ++n)
        sink(n, Shown(n));
    for (const int n : m_reading)
        sink(n, CellState::Reading);
}

// Drains first, so the job's last changes land before m_over stops position updates. Then only bad
// cells are repainted, the only state whose cell depends on m_over and m_complete.
void CRescueFeed::Finish(bool complete, const CellSink& sink, const BeginSink& begin)
{
    Drain(sink, begin);
    ClearReading(sink);
    m_over = true;
    m_complete = complete;
    for (int n = 0; n < static_cast<int>(m_states.size()); ++n)
        if (m_states[static_cast<std::size_t>(n)] == SectorState::Bad)
            sink(n, Shown(n));
}

void CRescueFeed::ClearReading(const CellSink& sink)
{
    // Swapping empties m_reading before the repaint, so Shown paints each cell from its state.
    std::vector<int> was;
    was.swap(m_reading);
    for (const int n : was)
        sink(n, Shown(n));
}

void CRescueFeed::ShowReading(const Position& position, const CellSink& sink)
{
    const int sectors = static_cast<int>(m_states.size());
    if (position.phase == RescuePhase::Finished || position.sector < 0 || position.sector >= sectors)
        return;
    if (position.phase == RescuePhase::Copying) {
        // The pass over tracks reads the untried run from here to the end
        // of the track in one transfer.
        const int trackEnd = (position.sector / m_sectorsPerTrack + 1) * m_sectorsPerTrack;
        for (int n = position.sector;
             n < std::min(trackEnd, sectors) && m_states[static_cast<std::size_t>(n)] == SectorState::NonTried;
             ++n)
            m_reading.push_back(n);
    } else if (m_states[static_cast<std::size_t>(position.sector)] != SectorState::Finished) {
        m_reading.push_back(position.sector);
    }
    for (const int n : m_reading)
        sink(n, CellState::Reading);
}
