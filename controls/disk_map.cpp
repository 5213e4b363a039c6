/*
 * Converts sector numbers to cylinder, head and sector addresses, words them for a status line,
 * and moves a focus cell across the picture's grid. CDiskMap keeps one state per sector and a list
 * of sectors changed since the last take. SetShape resets every state and lists every sector.
 * SetState lists a sector only when its state changes and it is not already listed. TakeDirtyCells
 * hands over the list and clears the flags.
 */
#include "controls/disk_map.h"

#include <algorithm>

CellAddress AddressOf(const DiskShape& shape, int sector)
{
    // Heads and sectorsPerTrack must be above zero, as both divide. With 2 heads and 18 sectors a
    // track, sector 1234 gives cylinder 1234 / 36 = 34, head (1234 / 18 = 68) % 2 = 0, and sector
    // 1234 % 18 + 1 = 11.
    const int perCylinder = shape.heads * shape.sectorsPerTrack;
    return {sector / perCylinder, sector / shape.sectorsPerTrack % shape.heads,
            sector % shape.sectorsPerTrack + 1};
}

const char* CellStateWords(CellState state)
{
    switch (state) {
    case CellState::NotTried: return "not tried";
    case CellState::Read: return "rescued";
    case CellState::Failed: return "a read failed, to be retried";
    case CellState::Reading: return "being read";
    case CellState::Unreadable: return "bad: unreadable";
    }
    // Reached only for a value outside the enumerators.
    return "";
}

std::string DescribeSector(const DiskShape& shape, int sector, CellState state,
                           const std::string& file)
{
    const CellAddress address = AddressOf(shape, sector);
    std::string text = "Sector " + std::to_string(sector) + ": cylinder " +
                       std::to_string(address.cylinder) + ", head " + std::to_string(address.head) +
                       ", sector " + std::to_string(address.sector) + " (" + CellStateWords(state) + ")";
    if (!file.empty())
        text += " - " + file;
    return text;
}

int MoveCell(const DiskShape& shape, int sector, CellMove move)
{
    if (shape.IsEmpty())
        return -1;
    // Any sector outside the disk, including the -1 of no focus yet, goes to the first sector
    // whatever the move.
    if (sector < 0 || sector >= shape.Sectors())
        return 0;
    const CellAddress at = AddressOf(shape, sector);
    const int columns = shape.heads * shape.sectorsPerTrack;
    // The picture's column: the sides' blocks side by side.
    int column = at.head * shape.sectorsPerTrack + at.sector - 1;
    int row = at.cylinder;
    // One coordinate changes, clamped to the grid. With 2 heads of 18 sectors, Right from sector
    // 17 (head 0, sector 18) gives column 18, which is sector 18, head 1's first.
    switch (move) {
    case CellMove::Left: column = std::max(column - 1, 0); break;
    case CellMove::Right: column = std::min(column + 1, columns - 1); break;
    case CellMove::Up: row = std::max(row - 1, 0); break;
    case CellMove::Down: row = std::min(row + 1, shape.cylinders - 1); break;
    case CellMove::RowStart: column = 0; break;
    case CellMove::RowEnd: column = columns - 1; break;
    case CellMove::First: return 0;
    case CellMove::Last: return shape.Sectors() - 1;
    }
    // Cylinder by cylinder, within one head by head: the column is the
    // sector's place within its cylinder.
    return row * columns + column;
}

void CDiskMap::SetShape(const DiskShape& shape)
{
    const bool usable = shape.cylinders > 0 && shape.heads > 0 && shape.sectorsPerTrack > 0;
    m_shape = usable ? shape : DiskShape{};
    // A rejected shape is the empty DiskShape, whose Sectors() is zero, so all three vectors end
    // up empty.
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
    // The flag keeps a sector from being listed twice while it waits to be taken.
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
    // The swap leaves m_dirty empty for the changes that follow.
    taken.swap(m_dirty);
    for (const int sector : taken)
        m_isDirty[static_cast<std::size_t>(sector)] = false;
    return taken;
}
