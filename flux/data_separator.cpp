#include "flux/data_separator.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace {
// The clock counts in cells with 32 fraction bits.  Its phase takes half
// of each transition's timing error at once; its cell moves by a
// sixteenth of the mean error a cell over each window of transitions.
constexpr int kFraction = 32;
constexpr std::int64_t kOneCell = std::int64_t{1} << kFraction;
constexpr int kWindow = 32;
constexpr int kFrequencyShift = 4;
// Cells written at once for a transition, zeros but its last.
constexpr int kRunRoom = 32;

// Cells (with fraction) per nanosecond at a cell of `cellNs`.
std::int64_t ScaleOf(double cellNs)
{
    return static_cast<std::int64_t>(static_cast<double>(kOneCell) / cellNs);
}
}  // namespace

// The hot loop of a decode: integers only, the timing error carried from
// one transition to the next as a fraction of a cell (the one chain of
// dependent steps is short), one division per window of transitions, and
// the cells written 16 at a time into the buffer.
std::size_t SeparateCells(std::span<const std::uint32_t> fluxNs, double cellNs, std::size_t maxCells,
                          std::vector<std::uint8_t>& cells)
{
    if (cellNs < 1)
        return 0;
    const std::size_t limit = std::min(maxCells, fluxNs.size() * kLongestRun);
    if (cells.size() < limit + kRunRoom)
        cells.resize(limit + kRunRoom);
    std::uint8_t* out = cells.data();
    std::uint8_t* const end = out + limit;
    const double lowest = cellNs * (1.0 - kCellDrift);
    const double highest = cellNs * (1.0 + kCellDrift);
    double period = cellNs;
    std::int64_t scale = ScaleOf(period);
    // An interval longer than this is a run without flux.
    const auto longest = static_cast<std::uint32_t>(highest * (kLongestRun + 0.5));
    std::int64_t carry = 0;
    std::int64_t windowError = 0;
    std::int64_t windowCells = 0;
    int inWindow = 0;
    static constexpr std::uint8_t kZeros[kRunRoom] = {};
    for (const std::uint32_t interval : fluxNs) {
        if (interval == 0)
            continue;
        std::int64_t count = kLongestRun;
        if (interval > longest) {
            period = cellNs;
            scale = ScaleOf(period);
            carry = 0;
            windowError = windowCells = inWindow = 0;
        } else {
            const std::int64_t elapsed = std::int64_t{interval} * scale + carry;
            // At most about kLongestRun * 1.3 cells: `longest` is measured
            // at the slowest cell, the buffer has room for a run of 32.
            count = std::max<std::int64_t>((elapsed + kOneCell / 2) >> kFraction, 1);
            const std::int64_t error = elapsed - (count << kFraction);
            carry = error >> 1;
            windowError += error;
            windowCells += count;
            if (++inWindow == kWindow) {
                const double drift = static_cast<double>(windowError) / static_cast<double>(windowCells) /
                                     static_cast<double>(kOneCell);
                period = std::clamp(period * (1.0 + drift / (1 << kFrequencyShift)), lowest, highest);
                scale = ScaleOf(period);
                windowError = windowCells = inWindow = 0;
            }
        }
        if (end - out < count)
            break;
        std::memcpy(out, kZeros, sizeof kZeros);
        out[count - 1] = 1;
        out += count;
    }
    return static_cast<std::size_t>(out - cells.data());
}

double MeasuredCellNs(std::span<const std::uint32_t> fluxNs)
{
    // Intervals counted by 25 ns step up to 25 us; longer ones are no
    // MFM cell at any rate Mirvel reads.
    constexpr std::uint32_t kStepNs = 25;
    constexpr std::size_t kSteps = 1000;
    constexpr std::size_t kFewest = 1000;
    // A few thousand transitions tell the cell as well as all of them.
    constexpr std::size_t kSampled = 16384;
    std::array<std::uint32_t, kSteps> counts{};
    std::size_t counted = 0;
    for (const std::uint32_t interval : fluxNs.first(std::min(fluxNs.size(), kSampled))) {
        const std::size_t step = interval / kStepNs;
        if (interval == 0 || step >= kSteps)
            continue;
        ++counts[step];
        ++counted;
    }
    if (counted < kFewest)
        return 0;
    // The fifth of the transitions that are shortest sit in the lower flank
    // of the two-cell peak; the peak itself is where the counts are highest
    // within a fifth above that.
    std::size_t seen = 0;
    std::size_t step = 0;
    while (step < kSteps && (seen += counts[step]) < counted / 5)
        ++step;
    const std::size_t end = std::min(kSteps, step + step / 5 + 2);
    std::size_t peak = step;
    for (std::size_t s = step; s < end; ++s)
        if (counts[s] > counts[peak])
            peak = s;
    return (static_cast<double>(peak) + 0.5) * kStepNs / 2.0;
}
