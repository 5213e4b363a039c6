#include "flux/data_separator.h"

#include <algorithm>
#include <array>
#include <cmath>

namespace {
// How much of a transition's timing error moves the clock's phase at once,
// and how much of it moves the cell's length.
constexpr double kPhaseGain = 0.6;
constexpr double kFrequencyGain = 0.05;
}  // namespace

void SeparateCells(std::span<const std::uint32_t> fluxNs, double cellNs, std::size_t maxCells,
                   std::vector<std::uint8_t>& cells)
{
    cells.clear();
    if (cellNs <= 0)
        return;
    cells.reserve(std::min(maxCells, fluxNs.size() * 3));
    const double lowest = cellNs * (1.0 - kCellDrift);
    const double highest = cellNs * (1.0 + kCellDrift);
    double period = cellNs;
    double carry = 0;
    for (const std::uint32_t interval : fluxNs) {
        if (interval == 0)
            continue;
        const double elapsed = interval + carry;
        long count = std::lround(elapsed / period);
        if (count > kLongestRun) {
            count = kLongestRun;
            period = cellNs;
            carry = 0;
        } else {
            count = std::max(count, 1L);
            const double error = elapsed - static_cast<double>(count) * period;
            period = std::clamp(period + kFrequencyGain * error / static_cast<double>(count), lowest,
                                highest);
            carry = error * (1.0 - kPhaseGain);
        }
        if (cells.size() + static_cast<std::size_t>(count) > maxCells)
            return;
        cells.insert(cells.end(), static_cast<std::size_t>(count - 1), 0);
        cells.push_back(1);
    }
}

double MeasuredCellNs(std::span<const std::uint32_t> fluxNs)
{
    // Intervals counted by 25 ns step up to 25 us; longer ones are no
    // MFM cell at any rate Mirvel reads.
    constexpr std::uint32_t kStepNs = 25;
    constexpr std::size_t kSteps = 1000;
    constexpr std::size_t kFewest = 1000;
    std::array<std::uint32_t, kSteps> counts{};
    std::size_t counted = 0;
    for (const std::uint32_t interval : fluxNs) {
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
