// What the disk map control shows, free of any toolkit: the shape of a disk
// (cylinders, heads, sectors a track) and one state per sector, with the
// cells that changed since the picture was last brought up to date.
//
// Sectors are numbered as on the disk: cylinder by cylinder, within a
// cylinder head by head, within a track sector 1 first.
//
// Invariant: exactly one state per sector of the shape; a sector is in the
// dirty list at most once.  Use it on one thread, the user interface's.
#pragma once

#include <string>
#include <vector>

// The state a cell is drawn in.
enum class CellState : unsigned char {
    NotTried,    // not read yet
    Read,        // its bytes are safe
    Failed,      // a read failed; it waits for another try
    Reading,     // the drive is reading it now
    Unreadable,  // every try failed: zeros in the image
};
constexpr int kCellStateCount = 5;

struct DiskShape {
    int cylinders = 0;
    int heads = 0;
    int sectorsPerTrack = 0;

    int Sectors() const { return cylinders * heads * sectorsPerTrack; }
    bool IsEmpty() const { return Sectors() <= 0; }
    friend bool operator==(const DiskShape&, const DiskShape&) = default;
};

// A sector's place on the disk; `sector` counts from 1 as a track does.
struct CellAddress {
    int cylinder = 0;
    int head = 0;
    int sector = 0;

    friend bool operator==(const CellAddress&, const CellAddress&) = default;
};

CellAddress AddressOf(const DiskShape& shape, int sector);

// A state in words, as a sentence names it: "rescued", "not tried".
const char* CellStateWords(CellState state);

// The status text of a sector: "Sector 1234: cylinder 34, head 0, sector 5
// (rescued)", then " - FILE" when `file` is not empty.
std::string DescribeSector(const DiskShape& shape, int sector, CellState state,
                           const std::string& file);

// A move of the keyboard's focus cell, as the picture lays the cells out:
// along a track the sides' blocks side by side, a cylinder a row.
enum class CellMove {
    Left,        // the sector before, on into the block at the left
    Right,       // the sector after, on into the block at the right
    Up,          // the cylinder before, same head and sector
    Down,        // the cylinder after
    RowStart,    // the cylinder's first sector, on its first side
    RowEnd,      // the cylinder's last sector, on its last side
    First,       // the disk's first sector
    Last,        // the disk's last sector
};

// Where the focus cell goes from `sector` (below 0: none yet, which any
// move turns into the first sector).  Moves stop at the picture's edges;
// -1 for a shape without sectors.
int MoveCell(const DiskShape& shape, int sector, CellMove move);

class CDiskMap {
public:
    CDiskMap() = default;

    // A new disk: every sector not tried, every cell dirty.  A shape with no
    // sectors (or a negative count) leaves an empty map.
    void SetShape(const DiskShape& shape);
    const DiskShape& Shape() const { return m_shape; }
    int Sectors() const { return static_cast<int>(m_states.size()); }

    // Sectors outside the map are ignored.  A change of state makes the
    // cell dirty; setting the state it has already changes nothing.
    void SetState(int sector, CellState state);
    CellState State(int sector) const { return m_states[static_cast<std::size_t>(sector)]; }
    int Count(CellState state) const;

    bool HasDirtyCells() const { return !m_dirty.empty(); }
    // The cells changed since the last call, in the order they first
    // changed; the list is empty afterwards.
    std::vector<int> TakeDirtyCells();

private:
    DiskShape m_shape;
    std::vector<CellState> m_states;
    std::vector<bool> m_isDirty;
    std::vector<int> m_dirty;
};
