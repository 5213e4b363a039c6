// The rescue's report: how it lists the sectors that are not rescued.
#include "rescue/rescue_report.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

namespace {
const DiskGeometry kHighDensity(80, 2, 18);

// The report's lines between its count and the file system's part.
std::string SectorLines(const std::vector<int>& notRescued)
{
    RescueMap map(kHighDensity.TotalSectors());
    for (int n = 0; n < map.Sectors(); ++n)
        map.SetState(n, SectorState::Finished);
    for (int n : notRescued)
        map.SetState(n, SectorState::Bad);
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(kHighDensity.TotalBytes()), 0);
    const std::string text = MapReportText(map, kHighDensity, image);
    const std::size_t from = text.find(":\n");
    if (from == std::string::npos)
        return text;
    std::string lines;
    std::size_t at = from + 2;
    while (at < text.size() && text.compare(at, 2, "  ") == 0) {
        const std::size_t end = text.find('\n', at);
        lines += text.substr(at, end + 1 - at);
        at = end + 1;
    }
    return lines;
}

struct ListingCase {
    const char* name;
    std::vector<int> notRescued;
    const char* lines;
};

TEST(RescueReport, ListsSectorsOneByOneAndWholeTracksAsARun)
{
    std::vector<int> untried;
    for (int n = 100; n < 2880; ++n)
        untried.push_back(n);
    std::vector<int> almostATrack;
    for (int n = 36; n < 53; ++n)
        almostATrack.push_back(n);
    const ListingCase cases[] = {
        {"isolated", {12, 2001},
         "  sector 12 (cylinder 0, head 0, sector 13)\n"
         "  sector 2001 (cylinder 55, head 1, sector 4)\n"},
        {"runShorterThanATrackSectorBySector", almostATrack, nullptr},
        {"stoppedRescueLeavesOneLine", untried,
         "  sectors 100 to 2879 (cylinder 2, head 1, sector 11 to cylinder 79, head 1, sector 18)\n"},
        {"aTrackAndABadSectorBeside", {5, 36, 37, 38, 39, 40, 41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53},
         "  sector 5 (cylinder 0, head 0, sector 6)\n"
         "  sectors 36 to 53 (cylinder 1, head 0, sector 1 to cylinder 1, head 0, sector 18)\n"},
    };
    for (const ListingCase& c : cases) {
        const std::string lines = SectorLines(c.notRescued);
        if (c.lines != nullptr) {
            EXPECT_EQ(lines, c.lines) << c.name;
            continue;
        }
        EXPECT_EQ(std::count(lines.begin(), lines.end(), '\n'),
                  static_cast<long>(c.notRescued.size()))
            << c.name;
        EXPECT_EQ(lines.find("sectors "), std::string::npos) << c.name;
    }
}

TEST(RescueReport, SaysWhenEverySectorWasRead)
{
    RescueMap map(kHighDensity.TotalSectors());
    for (int n = 0; n < map.Sectors(); ++n)
        map.SetState(n, SectorState::Finished);
    const std::vector<std::uint8_t> image(static_cast<std::size_t>(kHighDensity.TotalBytes()), 0);
    EXPECT_EQ(MapReportText(map, kHighDensity, image),
              "Rescued 2,880 of 2,880 sectors (1,474,560 of 1,474,560 bytes).\nEvery sector was read.\n");
}
}  // namespace
