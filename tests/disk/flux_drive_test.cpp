// A flux image as a drive: every format found from the flux and read back
// exact, and the faults of a worn disk told sector by sector.

#include "disk/drive.h"
#include "tests/support/flux_disk.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <cstring>

namespace {
// Size of one sector; sector n goes at n × kSectorBytes in a read buffer.
constexpr int kSectorBytes = DiskGeometry::kBytesPerSector;

// A whole disk of VirtualDrive's pattern, sized from the format, to compare the read-back image
// against byte for byte.
std::vector<std::uint8_t> PatternDisk(const DiskFormat& format)
{
    return VirtualDrive::Pattern(format.geometry.TotalBytes());
}

// Writes the image as a flux file named disk.scp in the scratch directory. A failure is recorded
// with its error text but the path is still returned, so the open that follows fails as well.
std::string MakeFlux(const VirtualDrive& scratch, const DiskFormat& format,
                     const std::vector<std::uint8_t>& image, const FluxDiskSpec& spec)
{
    const std::string path = scratch.PathFor("disk.scp");
    std::string error;
    EXPECT_TRUE(WriteFluxDisk(path, format, image, spec, error)) << error;
    return path;
}

// Every format, by a drive 3 % fast (or slow) with jitter: found by the
// flux alone, named as the drive names it, the image exact.
TEST(FluxDrive, readsEveryFormatExactly)
{
    int turn = 0;
    for (const DiskFormat& format : KnownFormats()) {
        VirtualDrive scratch(512);
        const std::vector<std::uint8_t> image = PatternDisk(format);
        FluxDiskSpec spec;
        // turn alternates the sign of the speed error: the first format gets +3 %, the next −3 %,
        // and so on.
        spec.timing = FluxTiming{(turn++ % 2 == 0 ? 0.03 : -0.03), 30, 11};
        const std::string path = MakeFlux(scratch, format, image, spec);
        DiskInDrive disk;
        const auto drive = OpenDrive(DriveAtPath(path), disk, DriveStart::AfterReset);
        ASSERT_NE(drive, nullptr) << format.name << ": " << disk.failure;
        // Pointer equality: the format found from the flux must be this very KnownFormats entry.
        EXPECT_EQ(disk.format, &format) << format.name;
        std::vector<std::uint8_t> read(image.size());
        // Each sector is read on its own into its place in read; ASSERT ends the test at the first
        // failed read.
        for (int n = 0; n < format.geometry.TotalSectors(); ++n)
            ASSERT_EQ(drive->ReadSector(read.data() + static_cast<std::size_t>(n) * kSectorBytes, n), 0)
                << format.name << " sector " << n << ": " << drive->LastErrorText();
        EXPECT_EQ(read, image) << format.name;
    }
}

// A 5.25-inch double-density disk read in a high-density drive turning at
// 360 rpm: its cells come at 300 kbit/s.
TEST(FluxDrive, readsADoubleDensityDiskAt300Kbits)
{
    // 368640 bytes is the 40-cylinder, 2-head, 9-sector format.
    const DiskFormat& format = *FormatOfSize(368640);
    VirtualDrive scratch(512);
    const std::vector<std::uint8_t> image = PatternDisk(format);
    FluxDiskSpec spec;
    spec.dataRateKbitPerSecond = 300;
    spec.rpm = 360;
    const std::string path = MakeFlux(scratch, format, image, spec);
    DiskInDrive disk;
    const auto drive = OpenDrive(DriveAtPath(path), disk, DriveStart::AfterReset);
    ASSERT_NE(drive, nullptr) << disk.failure;
    EXPECT_EQ(disk.format, &format);
    std::vector<std::uint8_t> sector(kSectorBytes);
    // 40 × 2 × 9 = 720 sectors, so 719 is the last and must equal the image's last 512 bytes.
    ASSERT_EQ(drive->ReadSector(sector.data(), 719), 0) << drive->LastErrorText();
    EXPECT_TRUE(std::equal(sector.begin(), sector.end(), image.end() - kSectorBytes));
}

struct FaultCase {
    const char* name;
    FluxFault fault;
    bool reads;            // the sector's read succeeds
    const char* note;      // what Examine says of it
    // Whether Examine wrote the bytes it kept into its buffer; only then are they compared.
    bool bytesKept;
};

// One faulty sector among three revolutions: what its read and Examine say.
TEST(FluxDrive, tellsEachFaultOfASector)
{
    // The fault sits on sector 40, cylinder 1, head 0, sector 5 (40 = 36 + 4), and the last number
    // picks one revolution by its index or −1 for all three. A fault on one revolution is outlived
    // by the others, data changed on all three fails with its bytes kept, and weak bits on all
    // three are recovered by a vote.
    const FaultCase cases[] = {
        {"data changed on one revolution", {FluxFaultKind::DataChanged, 40, 1}, true, "", false},
        {"data changed on every revolution", {FluxFaultKind::DataChanged, 40, -1}, false,
         "CRC error: bytes kept from 3 revolutions", true},
        {"missing on every revolution", {FluxFaultKind::Missing, 40, -1}, false, "not found", false},
        {"missing on one revolution", {FluxFaultKind::Missing, 40, 0}, true, "", false},
        {"weak bits on every revolution", {FluxFaultKind::WeakBits, 40, -1}, true,
         "CRC error on every revolution, recovered by a vote over 3 revolutions", false},
    };
    const DiskFormat& format = StandardFormat();
    const std::vector<std::uint8_t> image = PatternDisk(format);
    for (const FaultCase& c : cases) {
        VirtualDrive scratch(512);
        FluxDiskSpec spec;
        spec.revolutions = 3;
        spec.timing = FluxTiming{0.01, 20, 3};
        spec.faults = {c.fault};
        const std::string path = MakeFlux(scratch, format, image, spec);
        DiskInDrive disk;
        const auto drive = OpenDrive(DriveAtPath(path), disk, DriveStart::AfterReset);
        ASSERT_NE(drive, nullptr) << c.name << ": " << disk.failure;
        std::vector<std::uint8_t> run(36 * kSectorBytes);
        ReadShortfall shortfall;
        // 18 sectors from 36, the whole track of cylinder 1, head 0, which holds sector 40.
        const int result = drive->ReadSectorRun(run.data(), 36, 18, shortfall);
        EXPECT_EQ(result == 0, c.reads) << c.name;
        if (c.reads) {
            EXPECT_TRUE(std::equal(run.begin(), run.begin() + 18 * kSectorBytes, image.begin() + 36 * kSectorBytes))
                << c.name;
        } else {
            // On failure sectors 36 to 39 arrived before sector 40, the one that failed.
            EXPECT_EQ(shortfall.arrived, 4) << c.name;
            EXPECT_EQ(shortfall.failing, 1) << c.name;
            EXPECT_NE(drive->LastErrorText().find("cylinder 1, head 0, sector 5"), std::string::npos)
                << c.name << ": " << drive->LastErrorText();
        }
        // 0xEE marks bytes Examine has not written, so a case that keeps bytes must overwrite all
        // of them.
        std::vector<std::uint8_t> best(kSectorBytes, 0xEE);
        const SectorFinding finding = drive->Examine(40, best.data());
        EXPECT_EQ(finding.note, c.note) << c.name;
        EXPECT_EQ(finding.bytesKept, c.bytesKept) << c.name;
        if (c.bytesKept) {
            // The kept bytes must equal ChangedSector's form of sector 40, not the image's own.
            EXPECT_EQ(best, ChangedSector(image, 40)) << c.name;
        }
    }
}

TEST(FluxDrive, refusesAFileThatIsNoFluxImage)
{
    VirtualDrive scratch(512);
    const std::string path = scratch.PathFor("text.scp");
    // Plain text under a .scp name: the file's ending alone must not make it a flux image.
    std::FILE* file = std::fopen(path.c_str(), "wb");
    std::fputs("no flux here\n", file);
    std::fclose(file);
    DiskInDrive disk;
    EXPECT_EQ(OpenDrive(DriveAtPath(path), disk, DriveStart::AfterReset), nullptr);
    EXPECT_NE(disk.failure.find("is no SuperCard Pro flux image"), std::string::npos) << disk.failure;
}
}  // namespace
