/*
 * Holds one state per sector, all untried at first. Each real change of a sector's state, and each
 * new position, is reported to the listener if one is set.
 */
#include "rescue/rescue_map.h"

#include <algorithm>

RescueMap::RescueMap(int sectors) : m_states(static_cast<std::size_t>(sectors), SectorState::NonTried)
{
}

void RescueMap::SetState(int sector, SectorState state)
{
    SectorState& held = m_states[static_cast<std::size_t>(sector)];
    // An unchanged state is not reported, so listeners see only real transitions.
    if (held == state)
        return;
    held = state;
    if (m_listener != nullptr)
        m_listener->SectorChanged(sector, state);
}

// Scans every sector, so each call costs time in proportion to the disk's size.
int RescueMap::Count(SectorState state) const
{
    return static_cast<int>(std::count(m_states.begin(), m_states.end(), state));
}

std::vector<int> RescueMap::SectorsIn(SectorState state) const
{
    std::vector<int> sectors;
    for (int n = 0; n < Sectors(); ++n)
        if (State(n) == state)
            sectors.push_back(n);
    return sectors;
}

void RescueMap::SetPosition(RescuePhase phase, int pass, int sector)
{
    m_phase = phase;
    m_pass = pass;
    m_position = sector;
    if (m_listener != nullptr)
        m_listener->PositionChanged(phase, pass, sector);
}
