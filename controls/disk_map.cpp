#include "controls/disk_map.h"

#include <algorithm>

CellAddress AddressOf(const DiskShape& shape, int sector)
{
    const int perCylinder = shape.heads * shape.sectorsPerTrack;
    return {sector / perCylinder, sector / shape.sectorsPerTrack % shape.heads,
            sector % shape.sectorsPerTrack + 1};
}

std::string DescribeSector(const DiskShape& shape, int sector, const std::string& file)
{
    const CellAddress address = AddressOf(shape, sector);
    std::string text = "Sector " + std::to_string(sector) + ": cylinder " +
                       std::to_string(address.cylinder) + ", head " + std::to_string(address.head) +
                       ", sector " + std::to_string(address.sector);
    if (!file.empty())
        text += " - " + file;
    return text;
}

void CDiskMap::SetShape(const DiskShape& shape)
{
    const bool usable = shape.cylinders > 0 && shape.heads > 0 && shape.sectorsPerTrack > 0;
    m_shape = usable ? shape : DiskShape{};
    const auto sectors = static_cast<std::size_t>(m_shape.Sectors());
    m_states.assign(sectors, CellState::NotTried);
    m_isDirty.assign(sectors, true);
    m_dirty.resize(sectors);
    for (std::size_t i = 0; i < sectors; ++i)
        m_dirty[i] = static_cast<int>(i);
}

void CDiskMap::SetState(int sector, CellState state)
{
    if (sector < 0 || sector >= Sectors())
        return;
    const auto index = static_cast<std::size_t>(sector);
    if (m_states[index] == state)
        return;
    m_states[index] = state;
    if (!m_isDirty[index]) {
        m_isDirty[index] = true;
        m_dirty.push_back(sector);
    }
}

int CDiskMap::Count(CellState state) const
{
    return static_cast<int>(std::count(m_states.begin(), m_states.end(), state));
}

std::vector<int> CDiskMap::TakeDirtyCells()
{
    std::vector<int> taken;
    taken.swap(m_dirty);
    for (const int sector : taken)
        m_isDirty[static_cast<std::size_t>(sector)] = false;
    return taken;
}
