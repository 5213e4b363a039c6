// The FAT12 reader on crafted volumes: what a hostile or broken disk holds
// (cycles, second paths to a directory, cross-linked and broken chains,
// bombs of chains and entries, a tree a thousand levels deep, boot sectors
// that describe nothing, names that would drive a terminal) is read in
// bounded time and memory, listed once, and shown by the one rule for names.
#include "rescue/fat12_volume.h"

#include "rescue/file_listing.h"
#include "rescue/rescue_report.h"
#include "rescue/shown_name.h"
#include "tests/support/fat_test_disk.h"
#include "tests/support/terminal_safety.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
// A 1.44 MB floppy's count of 512-byte sectors; UnreadableFlags sizes its flags to it, and a
// sector number at or past it is off the disk.
constexpr int kSectors = 2880;
// FAT attribute bytes: 0x20 is the archive bit of an ordinary file and 0x10 the directory bit;
// 0x08, used inline below, marks a volume label.
constexpr std::uint8_t kFile = 0x20;
constexpr std::uint8_t kDirectory = 0x10;
using Build = std::function<void(FatTestVolume&)>;

// One flag per sector of the disk, as Read and MakeFileListing take them; e.g. {1, 10} sets flags
// 1 and 10 of the 2880.
std::vector<bool> UnreadableFlags(const std::vector<int>& sectors)
{
    std::vector<bool> flags(kSectors, false);
    for (const int n : sectors)
        flags[static_cast<std::size_t>(n)] = true;
    return flags;
}

// One line per file or directory, with what the reader found of it.
std::string Describe(const FatFile& file)
{
    // Builds e.g. "/F2.TXT sectors 0 DAMAGED shared-with /F1.TXT": the path, <DIR> for
    // directories, the count of sectors the reader gave it, then DAMAGED, the chain break and the
    // repeat, always in that order, so cases compare as plain strings.
    std::string line = file.path + (file.directory ? " <DIR>" : "") + " sectors " +
                       std::to_string(file.sectors.size());
    if (file.damaged)
        line += " DAMAGED";
    switch (file.chainBreak) {
    case ChainBreak::FatLost: line += " fat-lost"; break;
    case ChainBreak::Broken: line += " broken"; break;
    case ChainBreak::Shared: line += " shared-with " + file.sharedWith; break;
    case ChainBreak::None: break;
    }
    if (file.repeat == DirectoryRepeat::Loop)
        line += " loops-back-to " + file.repeatOf;
    if (file.repeat == DirectoryRepeat::SecondPath)
        line += " second-path-to " + file.repeatOf;
    return line;
}

std::vector<std::string> Described(const Fat12Volume& volume)
{
    // Keeps the order of Files(), so each case also checks the order the reader lists in.
    std::vector<std::string> lines;
    for (const FatFile& file : volume.Files())
        lines.push_back(Describe(file));
    return lines;
}

// What the listing and the report say of the volume is safe to show.
void ExpectShownSafely(const std::vector<std::uint8_t>& disk, const std::vector<bool>& unreadable,
                       const char* name)
{
    FileListing listing;
    std::string error;
    // The listing is built from the raw bytes as the rescue's report builds it;
    // TerminalSafetyFault must return an empty string for both texts, and any other value names
    // what is wrong.
    ASSERT_TRUE(MakeFileListing(disk, unreadable, listing, error)) << name << ": " << error;
    EXPECT_EQ(TerminalSafetyFault(listing.text), "") << name;
    EXPECT_EQ(TerminalSafetyFault(FileSystemDamageText(disk, unreadable)), "") << name;
}

// One crafted volume: build writes entries and FAT links into a fresh FatTestVolume, unreadable
// lists the sectors flagged bad, and files and lost are the exact lines expected, an empty list
// meaning none.
struct VolumeCase {
    const char* name;
    Build build;
    std::vector<int> unreadable;
    std::vector<std::string> files;  // Describe of each, in order
    std::vector<std::string> lost;   // LostFromView, in order
};

TEST(Fat12Volume, CraftedVolumesAreReadOnceAndTheirDamageTold)
{
    // The root directory begins at sector 19, after the boot sector and the two FAT copies of
    // sectors 1 to 9 and 10 to 18.
    const std::string rootLost =
        "the root directory's sector 19 is unreadable: the files listed there are lost from view";
    const VolumeCase cases[] = {
        {"selfPointingDirectory",
         [](FatTestVolume& v) {
             // SELF points back at cluster 2, the directory it sits in: it is listed with no
             // sectors and told as a loop instead of being walked again.
             v.Link(2, FatTestVolume::kEnd);
             v.AddEntry(FatTestVolume::kRoot, "LOOP       ", kDirectory, 2);
             v.AddEntry(2, "SELF       ", kDirectory, 2);
         },
         {},
         {"/LOOP <DIR> sectors 1", "/LOOP/SELF <DIR> sectors 0 loops-back-to /LOOP"},
         {}},
        {"cycleThroughAChild",
         [](FatTestVolume& v) {
             // BACK in B leads to A's cluster two levels up; the walk stops there instead of
             // cycling.
             v.Link(2, FatTestVolume::kEnd);
             v.Link(3, FatTestVolume::kEnd);
             v.AddEntry(FatTestVolume::kRoot, "A          ", kDirectory, 2);
             v.AddEntry(2, "B          ", kDirectory, 3);
             v.AddEntry(3, "BACK       ", kDirectory, 2);
         },
         {},
         {"/A <DIR> sectors 1", "/A/B <DIR> sectors 1", "/A/B/BACK <DIR> sectors 0 loops-back-to /A"},
         {}},
        {"entryLeadingToTheRoot",
         [](FatTestVolume& v) {
             v.Link(2, FatTestVolume::kEnd);
             v.AddEntry(FatTestVolume::kRoot, "A          ", kDirectory, 2);
             // Cluster 0 in a directory entry stands for the root, so UP loops back to /.
             v.AddEntry(2, "UP         ", kDirectory, 0);
         },
         {},
         {"/A <DIR> sectors 1", "/A/UP <DIR> sectors 0 loops-back-to /"},
         {}},
        {"secondPathToADirectory",
         [](FatTestVolume& v) {
             // ALIAS reaches A's cluster 2 from a second directory without forming a cycle, so it
             // is told as a second path and not as a loop.
             v.Chain(2, 1);
             v.Chain(3, 1);
             v.Chain(4, 1);
             v.AddEntry(FatTestVolume::kRoot, "A          ", kDirectory, 2);
             v.AddEntry(2, "F       TXT", kFile, 3, 10);
             v.AddEntry(FatTestVolume::kRoot, "B          ", kDirectory, 4);
             v.AddEntry(4, "ALIAS      ", kDirectory, 2);
         },
         {},
         {"/A <DIR> sectors 1", "/A/F.TXT sectors 1", "/B <DIR> sectors 1",
          "/B/ALIAS <DIR> sectors 0 second-path-to /A"},
         {}},
        {"crossLinkedFiles",
         [](FatTestVolume& v) {
             // Clusters 2 and 3 form one chain: F1 (1024 bytes, two sectors) claims both first, so
             // F2, starting at 3, gets none and names the file that holds it.
             v.Chain(2, 2);
             v.AddEntry(FatTestVolume::kRoot, "F1      TXT", kFile, 2, 1024);
             v.AddEntry(FatTestVolume::kRoot, "F2      TXT", kFile, 3, 512);
         },
         {},
         {"/F1.TXT sectors 2", "/F2.TXT sectors 0 DAMAGED shared-with /F1.TXT"},
         {}},
        {"chainLoopsOnItself",
         [](FatTestVolume& v) {
             // 2 leads to 3 and back to 2: each cluster is taken once, giving two of the five
             // sectors the size asks for, and the chain is called broken.
             v.Link(2, 3);
             v.Link(3, 2);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 2, 5 * 512);
         },
         {},
         {"/F.TXT sectors 2 DAMAGED broken"},
         {}},
        {"chainLeavesTheDisk",
         [](FatTestVolume& v) { v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 4000, 100); },
         {},
         {"/F.TXT sectors 0 DAMAGED broken"},
         {}},
        {"chainEndsBeforeTheSize",
         [](FatTestVolume& v) {
             // One cluster for a size of three sectors: the one sector is kept and the chain
             // counted as broken.
             v.Chain(2, 1);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 2, 3 * 512);
         },
         {},
         {"/F.TXT sectors 1 DAMAGED broken"},
         {}},
        {"directoryStartsInAFile",
         [](FatTestVolume& v) {
             // D starts in the cluster F.TXT claimed first, so D gets no sectors and whatever D
             // would list is reported lost.
             v.Chain(2, 1);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 2, 512);
             v.AddEntry(FatTestVolume::kRoot, "D          ", kDirectory, 2);
         },
         {},
         {"/F.TXT sectors 1", "/D <DIR> sectors 0 DAMAGED shared-with /F.TXT"},
         {"the chain of the directory /D runs into the clusters of /F.TXT: the files listed in it are "
          "lost from view"}},
        {"directoryChainLeadsToAFreeCluster",
         [](FatTestVolume& v) {
             // A FAT value of 0 marks a free cluster: D's first cluster is still read, so IN.TXT
             // is listed, but the rest of the chain is lost.
             v.Link(2, 0);
             v.AddEntry(FatTestVolume::kRoot, "D          ", kDirectory, 2);
             v.AddEntry(2, "IN      TXT", kFile, 0, 0);
         },
         {},
         {"/D <DIR> sectors 1 DAMAGED broken", "/D/IN.TXT sectors 0"},
         {"the chain of the directory /D is broken in the FAT: the files listed in the rest of it are "
          "lost from view"}},
        {"dotEntriesSkippedButNotTheirLookalikes",
         [](FatTestVolume& v) {
             v.Link(2, FatTestVolume::kEnd);
             v.AddEntry(FatTestVolume::kRoot, "D          ", kDirectory, 2);
             // The real "." and ".." entries are skipped; .HIDDEN only starts with a dot and is an
             // ordinary file.
             v.AddEntry(2, ".          ", kDirectory, 2);
             v.AddEntry(2, "..         ", kDirectory, 0);
             v.AddEntry(2, ".HIDDEN    ", kFile, 0, 0);
         },
         {},
         {"/D <DIR> sectors 1", "/D/.HIDDEN sectors 0"},
         {}},
        {"entriesAfterTheEndAreFree",
         [](FatTestVolume& v) {
             v.AddEntry(FatTestVolume::kRoot, "F1      TXT", kFile, 0, 0);
             // An entry whose name is all zero bytes ends the directory, so F2.TXT after it is
             // never read.
             v.AddEntry(FatTestVolume::kRoot, std::string(11, '\0'), 0, 0, 0);
             v.AddEntry(FatTestVolume::kRoot, "F2      TXT", kFile, 0, 0);
         },
         {},
         {"/F1.TXT sectors 0"},
         {}},
        {"rootSectorUnreadable",
         [](FatTestVolume& v) {
             // Sector 19 holds README's entry: no file is listed, and the loss is told.
             v.Chain(2, 2);
             v.AddEntry(FatTestVolume::kRoot, "README  TXT", kFile, 2, 1000);
         },
         {19},
         {},
         {rootLost}},
        {"rootSectorPastItsEndHidesNothing",
         [](FatTestVolume& v) {
             // Sector 20 belongs to the root's area but lies after the last entry in use, so
             // losing it hides nothing.
             v.Chain(2, 2);
             v.AddEntry(FatTestVolume::kRoot, "README  TXT", kFile, 2, 1000);
         },
         {20},
         {"/README.TXT sectors 2"},
         {}},
        {"subdirectorySectorUnreadable",
         [](FatTestVolume& v) {
             v.Chain(2, 2);
             v.AddEntry(FatTestVolume::kRoot, "D          ", kDirectory, 2);
             // 16 entries of 32 bytes fill a 512-byte sector, so F100 to F115 land in cluster 2
             // and F116 in cluster 3; SectorOf(3) is sector 34, and F116 is the one lost.
             for (int i = 0; i < 17; ++i)
                 v.AddEntry(2, "F" + std::to_string(100 + i) + "    TXT", kFile, 0, 0);
         },
         {FatTestVolume::SectorOf(3)},
         {"/D <DIR> sectors 2 DAMAGED", "/D/F100.TXT sectors 0", "/D/F101.TXT sectors 0",
          "/D/F102.TXT sectors 0", "/D/F103.TXT sectors 0", "/D/F104.TXT sectors 0", "/D/F105.TXT sectors 0",
          "/D/F106.TXT sectors 0", "/D/F107.TXT sectors 0", "/D/F108.TXT sectors 0", "/D/F109.TXT sectors 0",
          "/D/F110.TXT sectors 0", "/D/F111.TXT sectors 0", "/D/F112.TXT sectors 0", "/D/F113.TXT sectors 0",
          "/D/F114.TXT sectors 0", "/D/F115.TXT sectors 0"},
         {"sector 34 of the directory /D is unreadable: the files listed there are lost from view"}},
        {"fatSectorLostInEveryCopy",
         [](FatTestVolume& v) {
             // Sectors 1 and 10 are the same FAT sector in both copies; with neither readable
             // README keeps its first cluster, known from its entry, but not where it leads. At
             // one and a half bytes an entry, a 512-byte FAT sector covers cluster entries up to
             // 341, hence the range told.
             v.Chain(2, 2);
             v.AddEntry(FatTestVolume::kRoot, "README  TXT", kFile, 2, 1000);
         },
         {1, 10},
         {"/README.TXT sectors 1 DAMAGED fat-lost"},
         {"FAT sectors unreadable in every copy (sectors 1, 10): where clusters 2 to 341 lead is lost, and "
          "with it the rest of any file or directory that runs through them"}},
        {"fatSectorReadThroughTheOtherCopy",
         [](FatTestVolume& v) {
             // Only the first copy's sector is bad, so the links come from the second copy and
             // nothing is lost.
             v.Chain(2, 2);
             v.AddEntry(FatTestVolume::kRoot, "README  TXT", kFile, 2, 1000);
         },
         {1},
         {"/README.TXT sectors 2"},
         {}},
        {"fragmentedFile",
         [](FatTestVolume& v) {
             // Clusters 5, 2, 9 in that order: a chain need not run forward.
             v.Link(5, 2);
             v.Link(2, 9);
             v.Link(9, FatTestVolume::kEnd);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 5, 3 * 512);
         },
         {},
         {"/F.TXT sectors 3"},
         {}},
        {"longNamesInASubdirectory",
         [](FatTestVolume& v) {
             v.Link(2, FatTestVolume::kEnd);
             v.Chain(3, 2);
             // Long names replace the 8.3 names in the paths, for directories and files alike.
             v.AddLongNamed(FatTestVolume::kRoot, u"My Documents", "MYDOCU~1   ", kDirectory, 2);
             v.AddLongNamed(2, u"Letter to Anna.txt", "LETTER~1TXT", kFile, 3, 1000);
         },
         {},
         {"/My Documents <DIR> sectors 1", "/My Documents/Letter to Anna.txt sectors 2"},
         {}},
        {"deletedEntriesAreNoFiles",
         [](FatTestVolume& v) {
             v.Chain(2, 1);
             // 0xE5 as a name's first byte marks an entry deleted; the long-named file gets it
             // through the entry AddLongNamed returns, so only NEW.TXT is left.
             v.AddEntry(FatTestVolume::kRoot, "\xE5" "OLD    TXT", kFile, 2, 512);
             v.AddLongNamed(FatTestVolume::kRoot, u"Gone for good.txt", "GONEFO~1TXT", kFile, 2, 512)[0] = 0xE5;
             v.AddEntry(FatTestVolume::kRoot, "NEW     TXT", kFile, 0, 0);
         },
         {},
         {"/NEW.TXT sectors 0"},
         {}},
        {"volumeLabelIsNoFile",
         [](FatTestVolume& v) { v.AddEntry(FatTestVolume::kRoot, "RESCUE DISK", 0x08, 0); },
         {},
         {},
         {}},
        {"badSectorInsideAFile",
         [](FatTestVolume& v) {
             // A bad sector inside the chain keeps all three sectors listed and marks the file
             // damaged, with no chain break.
             v.Chain(2, 3);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 2, 1500);
         },
         {FatTestVolume::SectorOf(3)},
         {"/F.TXT sectors 3 DAMAGED"},
         {}},
        {"badSectorInFreeSpaceHidesNothing",
         [](FatTestVolume& v) {
             // Cluster 100 belongs to no file, so its bad sector changes nothing listed.
             v.Chain(2, 1);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 2, 512);
         },
         {FatTestVolume::SectorOf(100)},
         {"/F.TXT sectors 1"},
         {}},
        {"bootSectorUnreadable",
         [](FatTestVolume& v) {
             // With sector 0 unreadable the standard layout for 2880 sectors is assumed; README is
             // still found, and the assumption is told.
             v.Chain(2, 2);
             v.AddEntry(FatTestVolume::kRoot, "README  TXT", kFile, 2, 1000);
         },
         {0},
         {"/README.TXT sectors 2"},
         {"the boot sector is unreadable: the standard layout of a disk of this size is assumed, and on a "
          "disk formatted otherwise the files are lost from view"}},
    };
    // Each case builds a fresh volume, and the same flags go to Read and to the listing and
    // report, so all three see the same damage.
    for (const VolumeCase& c : cases) {
        FatTestVolume built;
        c.build(built);
        const std::vector<bool> unreadable = UnreadableFlags(c.unreadable);
        Fat12Volume volume;
        std::string error;
        // ASSERT stops the whole test at the first case Read refuses; the name in the message
        // tells which.
        ASSERT_TRUE(volume.Read(built.Bytes(), unreadable, error)) << c.name << ": " << error;
        EXPECT_EQ(Described(volume), c.files) << c.name;
        EXPECT_EQ(volume.LostFromView(), c.lost) << c.name;
        ExpectShownSafely(built.Bytes(), unreadable, c.name);
    }
}

// A file's sectors are those of its chain, in the chain's order, wherever
// the clusters lie and however deep the file is.
TEST(Fat12Volume, SectorsFollowTheChainInItsOrder)
{
    // path picks the one file to check; sectors is its exact list of sector numbers.
    struct SectorCase {
        const char* name;
        Build build;
        std::string path;
        std::vector<int> sectors;
    };
    const SectorCase cases[] = {
        {"fragmentedBackwards",
         [](FatTestVolume& v) {
             // Backwards through the clusters, 9 then 5 then 2: the sectors must follow that
             // order, not be sorted.
             v.Link(9, 5);
             v.Link(5, 2);
             v.Link(2, FatTestVolume::kEnd);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 9, 3 * 512);
         },
         "/F.TXT",
         {FatTestVolume::SectorOf(9), FatTestVolume::SectorOf(5), FatTestVolume::SectorOf(2)}},
        {"sizeEndsBeforeTheChain",
         [](FatTestVolume& v) {
             // 513 bytes need two 512-byte sectors, so of the four clusters only 2 and 3 are
             // taken, and stopping before the chain's end is no damage.
             v.Chain(2, 4);
             v.AddEntry(FatTestVolume::kRoot, "F       TXT", kFile, 2, 513);
         },
         "/F.TXT",
         {FatTestVolume::SectorOf(2), FatTestVolume::SectorOf(3)}},
        {"fileTwoLevelsDown",
         [](FatTestVolume& v) {
             v.Link(2, FatTestVolume::kEnd);
             v.Link(3, FatTestVolume::kEnd);
             v.Link(7, 4);
             v.Link(4, FatTestVolume::kEnd);
             v.AddEntry(FatTestVolume::kRoot, "A          ", kDirectory, 2);
             v.AddEntry(2, "B          ", kDirectory, 3);
             v.AddEntry(3, "F       TXT", kFile, 7, 600);
         },
         "/A/B/F.TXT",
         {FatTestVolume::SectorOf(7), FatTestVolume::SectorOf(4)}},
    };
    for (const SectorCase& c : cases) {
        FatTestVolume built;
        c.build(built);
        Fat12Volume volume;
        std::string error;
        ASSERT_TRUE(volume.Read(built.Bytes(), UnreadableFlags({}), error)) << c.name << ": " << error;
        const FatFile* found = nullptr;
        // Each path appears once in these volumes, so the last match is the only one.
        for (const FatFile& file : volume.Files())
            if (file.path == c.path)
                found = &file;
        ASSERT_NE(found, nullptr) << c.name;
        EXPECT_EQ(found->sectors, c.sectors) << c.name;
        EXPECT_FALSE(found->damaged) << c.name;
    }
}

TEST(Fat12Volume, BootSectorsThatDescribeNoFat12AreRefused)
{
    // Each case patches the boot sector's parameter block of a sound disk, little-endian as FAT
    // stores it: bytes per sector at 11, sectors per cluster at 13, reserved sectors at 14, FATs
    // at 16, root entries at 17, total sectors at 19, sectors per FAT at 22. E.g. {0x41, 0x0B} is
    // 0x0B41 = 2881 sectors, one more than the image; {0x40, 0x0B} makes all 2880 sectors
    // reserved.
    struct {
        const char* name;
        int offset;
        std::vector<std::uint8_t> bytes;
    } const cases[] = {
        {"noBytesPerSector", 11, {0, 0}},
        {"bytesPerSectorNot512", 11, {0, 4}},
        {"clusterOfThreeSectors", 13, {3}},
        {"noClusterSize", 13, {0}},
        {"noReservedSector", 14, {0, 0}},
        {"noFat", 16, {0}},
        {"fiveFats", 16, {5}},
        {"noRootEntries", 17, {0, 0}},
        {"moreSectorsThanTheImage", 19, {0x41, 0x0B}},
        {"noSectorsAtAll", 19, {0, 0}},
        {"fatTooSmallForItsClusters", 22, {1, 0}},
        {"noFatSectors", 22, {0, 0}},
        {"fatsFillTheDisk", 22, {0xFF, 0x7F}},
        {"reservedFillsTheDisk", 14, {0x40, 0x0B}},
    };
    for (const auto& c : cases) {
        // A fresh disk for each case, so exactly one field is wrong at a time.
        std::vector<std::uint8_t> disk = FatTestDisk();
        for (std::size_t k = 0; k < c.bytes.size(); ++k)
            disk[static_cast<std::size_t>(c.offset) + k] = c.bytes[k];
        Fat12Volume volume;
        std::string error;
        EXPECT_FALSE(volume.Read(disk, UnreadableFlags({}), error)) << c.name;
        EXPECT_EQ(error, "its boot sector describes none") << c.name;
    }
    Fat12Volume volume;
    std::string error;
    // 1000 sectors, all flagged unreadable: the boot sector is lost and no standard layout fits
    // the size, so nothing can be assumed.
    const std::vector<std::uint8_t> odd(1000 * 512);
    EXPECT_FALSE(volume.Read(odd, std::vector<bool>(1000, true), error));
    EXPECT_EQ(error, "the boot sector is unreadable and the disk has no standard layout");
}

// build adds one root entry; path is the one shown path the reader must give it.
struct NameCase {
    const char* name;
    Build build;
    std::string path;
};

TEST(Fat12Volume, HostileNamesAreShownNeverObeyed)
{
    // Byte 12 of a short entry holds the lower-case flags; 0x18 sets both, for the base name and
    // the extension, turning README TXT into readme.txt.
    const auto shortNamed = [](std::string name, std::uint8_t caseFlags = 0) {
        return [name, caseFlags](FatTestVolume& v) {
            v.AddEntry(FatTestVolume::kRoot, name, kFile, 0, 0)[12] = caseFlags;
        };
    };
    // Each long name goes in over a fixed 8.3 name, which the long name must replace in the path.
    const auto longNamed = [](std::u16string name) {
        return [name](FatTestVolume& v) {
            v.AddLongNamed(FatTestVolume::kRoot, name, "LONG~1  TXT", kFile, 0, 0);
        };
    };
    const NameCase cases[] = {
        {"escapeSequenceInAShortName", shortNamed("\x1b[2J    TXT"), "/\\x1b[2J.TXT"},
        {"titleSequenceInALongName", longNamed(u"\x1b]0;owned\x07.txt"), "/\\x1b]0;owned\\x07.txt"},
        {"newlineForgingALine", longNamed(u"a.txt\n2026-01-01 00:00  1  /b.txt"),
         "/a.txt\\x0a2026-01-01 00:00  1  \\x2fb.txt"},
        {"carriageReturnHidingText", longNamed(u"shown\rhidden"), "/shown\\x0dhidden"},
        {"loneHighSurrogate", longNamed(u"a\xD800" u"b"), "/a\xEF\xBF\xBD" "b"},
        {"loneLowSurrogate", longNamed(u"\xDC00x"), "/\xEF\xBF\xBDx"},
        {"surrogatesSwapped", longNamed(u"\xDE00\xD83D"), "/\xEF\xBF\xBD\xEF\xBF\xBD"},
        {"astralPair", longNamed(u"\xD83D\xDE00.txt"), "/\xF0\x9F\x98\x80.txt"},
        {"c1Control", longNamed(u"a\x009B" u"2J"), "/a\\u009b2J"},
        {"rightToLeftOverride", longNamed(u"evil\x202Etxt.exe"), "/evil\\u202etxt.exe"},
        {"lineSeparator", longNamed(u"a\x2028z"), "/a\\u2028z"},
        {"slashInALongName", longNamed(u"a/b"), "/a\\x2fb"},
        {"backslashInALongName", longNamed(u"a\\b"), "/a\\\\b"},
        {"codePage437Letters", shortNamed("\x8E\x99RGER  TXT"), "/\xC3\x84\xC3\x96RGER.TXT"},
        {"codePage437CentNotAControl", shortNamed("\x9B" "2J     TXT"), "/\xC2\xA2" "2J.TXT"},
        {"codePage437Box", shortNamed("\xC9\xCD\xBB     TXT"), "/\xE2\x95\x94\xE2\x95\x90\xE2\x95\x97.TXT"},
        {"firstByte05StandsForE5", shortNamed("\x05" "ABC    TXT"), "/\xCF\x83" "ABC.TXT"},
        {"deleteInAShortName", shortNamed("A\x7F      TXT"), "/A\\x7f.TXT"},
        {"lowerCaseFlags", shortNamed("README  TXT", 0x18), "/readme.txt"},
        {"longNameWithoutItsEnd", longNamed(u"exactly13char"), "/exactly13char"},
    };
    for (const NameCase& c : cases) {
        FatTestVolume built;
        c.build(built);
        Fat12Volume volume;
        std::string error;
        ASSERT_TRUE(volume.Read(built.Bytes(), UnreadableFlags({}), error)) << c.name;
        // Each crafted name must give exactly one entry, so the path compared is the only one.
        ASSERT_EQ(volume.Files().size(), 1u) << c.name;
        EXPECT_EQ(volume.Files()[0].path, c.path) << c.name;
        ExpectShownSafely(built.Bytes(), UnreadableFlags({}), c.name);
    }
}

TEST(Fat12Volume, AHugeDirectoryChainOfLoopsIsReadOnce)
{
    FatTestVolume built;
    // The chain spans every cluster from 2 to the last; at one sector a cluster and 16 entries a
    // sector, clusters * 16 entries fill D completely, each pointing back at D's own cluster 2.
    const int clusters = FatTestVolume::kLastCluster - 1;
    built.Chain(2, clusters);
    built.AddEntry(FatTestVolume::kRoot, "D          ", kDirectory, 2);
    const int entries = clusters * 16;
    for (int i = 0; i < entries; ++i)
        built.AddEntry(2, "L" + std::to_string(1000000 + i) + "   ", kDirectory, 2);
    Fat12Volume volume;
    std::string error;
    ASSERT_TRUE(volume.Read(built.Bytes(), UnreadableFlags({}), error));
    // Every one of those entries is listed once, as a loop, and none is walked into: D plus one
    // line for each.
    ASSERT_EQ(volume.Files().size(), static_cast<std::size_t>(entries) + 1);
    EXPECT_EQ(volume.Files()[0].sectors.size(), static_cast<std::size_t>(clusters));
    for (std::size_t i = 1; i < volume.Files().size(); ++i) {
        ASSERT_EQ(volume.Files()[i].repeat, DirectoryRepeat::Loop) << i;
        ASSERT_EQ(volume.Files()[i].repeatOf, "/D") << i;
    }
    FileListing listing;
    ASSERT_TRUE(MakeFileListing(built.Bytes(), UnreadableFlags({}), listing, error));
    // The listing counts the loops in its totals line and loses no file.
    EXPECT_NE(listing.text.find("0 files, 1 directories, 0 bytes; " + std::to_string(entries) + " loops\n"),
              std::string::npos);
    EXPECT_FALSE(listing.filesLost);
}

TEST(Fat12Volume, ManyFilesClaimingOneChainShareNoSector)
{
    FatTestVolume built;
    // All 224 root entries, the 14 root sectors of 16 entries each, start at cluster 2 and claim
    // 0xFFFFFFFF bytes. The first takes the whole chain and is broken, falling short of that size;
    // each other one meets the first's cluster at once and is shared.
    built.Chain(2, FatTestVolume::kLastCluster - 1);
    for (int i = 0; i < 224; ++i)
        built.AddEntry(FatTestVolume::kRoot, "F" + std::to_string(1000000 + i) + "TXT", kFile, 2, 0xFFFFFFFF);
    Fat12Volume volume;
    std::string error;
    ASSERT_TRUE(volume.Read(built.Bytes(), UnreadableFlags({}), error));
    ASSERT_EQ(volume.Files().size(), 224u);
    // owners counts, for each sector, how many files list it: none may exceed one, and all must
    // lie in the data area from sector 33 on.
    std::vector<int> owners(kSectors, 0);
    for (const FatFile& file : volume.Files()) {
        EXPECT_TRUE(file.damaged) << file.path;
        for (const int n : file.sectors) {
            ASSERT_TRUE(n >= 33 && n < kSectors) << file.path << " " << n;
            ++owners[static_cast<std::size_t>(n)];
        }
    }
    for (int n = 0; n < kSectors; ++n)
        ASSERT_LE(owners[static_cast<std::size_t>(n)], 1) << n;
    EXPECT_EQ(volume.Files()[0].chainBreak, ChainBreak::Broken);
    EXPECT_EQ(volume.Files()[1].chainBreak, ChainBreak::Shared);
    EXPECT_EQ(volume.Files()[1].sharedWith, volume.Files()[0].path);
}

// The count N of "...(N directories left out)..." in a shortened path, and
// the names it shows.
struct PathParts {
    long long leftOut = 0;
    long long namesShown = 0;
};

PathParts PartsOf(const std::string& path)
{
    PathParts parts;
    // The marker is the three-byte UTF-8 ellipsis followed by '(', so open + 4 is the first digit
    // of N; stoll reads the digits and stops at the text after them.
    const std::size_t open = path.find("\xE2\x80\xA6(");
    if (open != std::string::npos)
        parts.leftOut = std::stoll(path.substr(open + 4));
    // Each name follows a '/', and the marker takes one of its own, taken back out; counted this
    // way, "/A/…(3 directories left out)/Y/Z" has four slashes, three names shown and three left
    // out.
    for (const char c : path)
        parts.namesShown += c == '/' ? 1 : 0;
    parts.namesShown -= parts.leftOut > 0 ? 1 : 0;
    return parts;
}

// A chain of `depth` nested directories from cluster 2 on, each of
// `clustersEach` clusters and with the long name `name`, the deepest
// holding FILE.TXT.
FatTestVolume DeepTree(int depth, const std::u16string& name, int clustersEach)
{
    FatTestVolume built;
    int parent = FatTestVolume::kRoot;
    for (int level = 0; level < depth; ++level) {
        // Level L starts at cluster 2 + L * clustersEach, so the levels' chains never overlap; the
        // short names differ by level while every long name is the same.
        const int cluster = 2 + level * clustersEach;
        built.Chain(cluster, clustersEach);
        built.AddLongNamed(parent, name, "D" + std::to_string(1000000 + level) + "   ", kDirectory, cluster);
        parent = cluster;
    }
    // FILE.TXT, with no cluster and no size, is the last entry listed.
    built.AddEntry(parent, "FILE    TXT", kFile, 0, 0);
    return built;
}

TEST(Fat12Volume, ATreeOfAThousandLevelsIsListedWholeAndItsPathsSayWhatIsLeftOut)
{
    constexpr int kDepth = 1000;
    const FatTestVolume built = DeepTree(kDepth, u"D", 1);
    Fat12Volume volume;
    std::string error;
    ASSERT_TRUE(volume.Read(built.Bytes(), UnreadableFlags({}), error));
    ASSERT_EQ(volume.Files().size(), static_cast<std::size_t>(kDepth) + 1);
    // All 1001 entries must be listed in tree order, each path accounting for all its level + 1
    // names, shown or counted as left out, and none longer than the bound by more than 40 bytes.
    for (int level = 0; level <= kDepth; ++level) {
        const FatFile& file = volume.Files()[static_cast<std::size_t>(level)];
        ASSERT_EQ(file.directory, level < kDepth) << level;
        const PathParts parts = PartsOf(file.path);
        ASSERT_EQ(parts.namesShown + parts.leftOut, level + 1) << file.path;
        ASSERT_LE(file.path.size(), ShownPath::kMaxShownPathBytes + 40) << level;
    }
    const std::string& deepest = volume.Files().back().path;
    // The deepest path keeps its head and its tail and leaves out part of the middle.
    EXPECT_EQ(deepest.find("/D/D/D/"), 0u);
    EXPECT_EQ(deepest.substr(deepest.size() - 11), "/D/FILE.TXT");
    EXPECT_GT(PartsOf(deepest).leftOut, 0);
    // Depth alone puts nothing out of view.
    EXPECT_TRUE(volume.LostFromView().empty());
}

TEST(Fat12Volume, LongNamesDeepDownStayWithinTheBoundOfAShownPath)
{
    // 255 characters of three UTF-8 bytes each, the longest names there
    // are, in 21 entries: two clusters a directory.
    const FatTestVolume built = DeepTree(100, std::u16string(255, u'\x4E00'), 2);
    Fat12Volume volume;
    std::string error;
    ASSERT_TRUE(volume.Read(built.Bytes(), UnreadableFlags({}), error));
    ASSERT_EQ(volume.Files().size(), 101u);
    for (std::size_t level = 0; level < volume.Files().size(); ++level) {
        const std::string& path = volume.Files()[level].path;
        const PathParts parts = PartsOf(path);
        ASSERT_EQ(parts.namesShown + parts.leftOut, static_cast<long long>(level) + 1) << level;
        // A single name here is 765 bytes (255 characters of three bytes), so the limit checked is
        // twice the shown-path bound.
        ASSERT_LE(path.size(), 2 * ShownPath::kMaxShownPathBytes) << level;
    }
}
}  // namespace
