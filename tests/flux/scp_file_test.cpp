#include "flux/scp_file.h"
#include "flux/scp_writer.h"
#include "tests/support/terminal_safety.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <fstream>
#include <functional>

namespace {
using Bytes = std::vector<std::uint8_t>;

void Put32(Bytes& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(value >> (8 * i));
}

void WriteBytes(const std::string& path, const Bytes& bytes)
{
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
}

// A flux image of one track (number 0) of one revolution of 3 intervals
// of 2 us: header, table, then the track at 688 (its revolution entry at
// 692, the intervals at 704).
Bytes SmallImage(const std::string& path)
{
    ScpWriter writer;
    std::string error;
    EXPECT_TRUE(writer.Create(path, 1, 2, 300, error)) << error;
    EXPECT_TRUE(writer.AddTrack(0, {{2000, 2000, 2000}}, error)) << error;
    EXPECT_TRUE(writer.Finish(error)) << error;
    std::ifstream in(path, std::ios::binary);
    return Bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

constexpr std::size_t kTrackAt = 16 + 168 * 4;

struct HostileCase {
    const char* name;
    std::function<void(Bytes&)> damage;
    bool opens;
};

std::vector<HostileCase> Cases()
{
    return {
        {"not SCP", [](Bytes& b) { b[0] = 'X'; }, false},
        {"header cut short", [](Bytes& b) { b.resize(9); }, false},
        {"no revolution", [](Bytes& b) { b[5] = 0; }, false},
        {"odd interval width", [](Bytes& b) { b[9] = 8; }, false},
        {"track table cut short", [](Bytes& b) { b.resize(40); }, true},
        {"track outside the file", [](Bytes& b) { Put32(b, 16, 0x7FFFFFF0); }, true},
        {"no track header", [](Bytes& b) { b[kTrackAt] = 'X'; }, true},
        {"more revolutions than the table holds", [](Bytes& b) { b[5] = 255; }, true},
        {"revolution data outside the file", [](Bytes& b) { Put32(b, kTrackAt + 12, 0xFFFFFFF0); }, true},
        {"revolution longer than the file", [](Bytes& b) { Put32(b, kTrackAt + 8, 0xFFFFFFFF); }, true},
        {"zero-length cells only", [](Bytes& b) { std::fill(b.begin() + kTrackAt + 16, b.end(), 0); }, true},
    };
}

// Whatever an .scp says, the reader opens it or refuses with a sentence,
// and reads each revolution or refuses it with one; never a crash, never a
// revolution longer than its bound.
TEST(ScpFile, refusesOrReadsEveryDamagedImage)
{
    VirtualDrive scratch;
    for (const HostileCase& c : Cases()) {
        const std::string path = scratch.PathFor("hostile.scp");
        Bytes bytes = SmallImage(path);
        c.damage(bytes);
        WriteBytes(path, bytes);
        ScpFile file;
        std::string error;
        ASSERT_EQ(file.Open(path, error), c.opens) << c.name << ": " << error;
        if (!c.opens) {
            EXPECT_FALSE(error.empty()) << c.name;
            EXPECT_EQ(TerminalSafetyFault(error), "") << c.name;
            continue;
        }
        for (int revolution = 0; revolution < file.Revolutions(); ++revolution) {
            std::vector<std::uint32_t> flux;
            std::string reason;
            if (!file.ReadRevolution(0, revolution, flux, reason)) {
                EXPECT_TRUE(TerminalSafetyFault(reason).empty() && !reason.empty()) << c.name;
            }
            EXPECT_LE(flux.size(), kMostFluxPerRevolution) << c.name;
        }
    }
}

TEST(ScpFile, readsWhatTheWriterWrote)
{
    VirtualDrive scratch;
    const std::string path = scratch.PathFor("two.scp");
    ScpWriter writer;
    std::string error;
    ASSERT_TRUE(writer.Create(path, 2, 2, 300, error));
    // 2 ms is more than 65,535 counts of 25 ns: written with an overflow.
    ASSERT_TRUE(writer.AddTrack(3, {{1000, 2000000}, {3000}}, error));
    ASSERT_TRUE(writer.Finish(error));
    ScpFile file;
    ASSERT_TRUE(file.Open(path, error)) << error;
    EXPECT_EQ(file.Revolutions(), 2);
    EXPECT_TRUE(file.HasTrack(3));
    EXPECT_FALSE(file.HasTrack(2));
    EXPECT_EQ(file.LastTrack(), 3);
    std::vector<std::uint32_t> flux;
    ASSERT_TRUE(file.ReadRevolution(3, 0, flux, error)) << error;
    EXPECT_EQ(flux, (std::vector<std::uint32_t>{1000, 2000000}));
    ASSERT_TRUE(file.ReadRevolution(3, 1, flux, error)) << error;
    EXPECT_EQ(flux, (std::vector<std::uint32_t>{3000}));
    EXPECT_FALSE(file.ReadRevolution(2, 0, flux, error));
}
}  // namespace

namespace {
// An image of one head numbers its tracks cylinder * 2, as the format says;
// one whose table fills even and odd numbers alike numbers them by
// cylinder alone, as single-sided images were once written.
TEST(ScpFile, findsTheTracksOfOneHeadEitherWay)
{
    struct Case {
        const char* name;
        std::vector<int> tracks;
        int heads;
        int trackOfCylinder2;
        int cylinders;
    };
    const Case cases[] = {
        {"both heads", {0, 1, 2, 3, 4, 5}, 2, 4, 3},
        {"one head, every second number", {0, 2, 4}, 1, 4, 3},
        {"one head, by cylinder alone", {0, 1, 2}, 1, 2, 3},
    };
    VirtualDrive scratch;
    for (const Case& c : cases) {
        const std::string path = scratch.PathFor("heads.scp");
        ScpWriter writer;
        std::string error;
        ASSERT_TRUE(writer.Create(path, 1, c.heads, 300, error));
        for (const int track : c.tracks)
            ASSERT_TRUE(writer.AddTrack(track, {{2000}}, error));
        ASSERT_TRUE(writer.Finish(error));
        ScpFile file;
        ASSERT_TRUE(file.Open(path, error)) << error;
        EXPECT_EQ(file.TrackNumber(2, 0), c.trackOfCylinder2) << c.name;
        EXPECT_EQ(file.Cylinders(), c.cylinders) << c.name;
    }
}
}  // namespace
