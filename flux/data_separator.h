// The data separator: turns the flux transitions of one revolution into
// the cells of an MFM recording, a software PLL that follows a drive whose
// speed drifts by several percent and transitions that jitter by tens of
// nanoseconds.
#pragma once

#include <cstdint>
#include <span>
#include <vector>

// A cell as long as `cellNs` nanoseconds at the start, followed within
// kCellDrift of it.  Each interval between transitions becomes as many
// cells as it lasts, the last a 1 and the others 0.  A zero interval (two
// transitions at once) adds nothing.  An interval of more than
// kLongestRun cells (no flux: an unformatted or erased stretch) counts
// as kLongestRun cells and puts the clock back at its nominal cell.  At most
// `maxCells` cells are made; the rest of the revolution is dropped.  The
// cells go to the start of `cells`, a buffer kept from call to call (it
// only grows); returns how many there are.
std::size_t SeparateCells(std::span<const std::uint32_t> fluxNs, double cellNs, std::size_t maxCells,
                          std::vector<std::uint8_t>& cells);

inline constexpr double kCellDrift = 0.12;
inline constexpr int kLongestRun = 16;

// The cell of a revolution's flux as measured from its first transitions:
// half the peak of the shortest intervals (the shortest MFM interval is two
// cells, and the most frequent).  0 when the revolution has too few
// transitions to tell.
double MeasuredCellNs(std::span<const std::uint32_t> fluxNs);
