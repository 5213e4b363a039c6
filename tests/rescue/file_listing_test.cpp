// mirvel-cli's listing of a disk's files: its lines, its totals, and the
// damage that hides files, told in the listing and not only in the report.
#include "rescue/file_listing.h"

#include "tests/support/fat_test_disk.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {
// Sectors of the test volume; each case's unreadable flags cover this many sectors.
constexpr int kSectors = 2880;
constexpr std::uint8_t kDirectory = 0x10;

// One scenario: how the volume is built, which sectors read as unreadable, the exact listing
// expected and whether files are lost.
struct ListingCase {
    const char* name;
    std::function<void(FatTestVolume&)> build;
    std::vector<int> unreadable;
    std::string text;
    bool filesLost;
};

TEST(FileListing, ListsEachEntryOnceAndSaysWhatIsHidden)
{
    const auto readme = [](FatTestVolume& v) {
        v.Chain(2, 2);
        // Byte 24 is the low byte of the entry's date: day 1 in its low five bits, month 1 from
        // bit five; entries left at zero, as in the loop case, print as 1980-00-00.
        v.AddEntry(FatTestVolume::kRoot, "README  TXT", 0x20, 2, 1000)[24] = 0x21;  // 1980-01-01
    };
    // A damaged file is still listed and marked, so filesLost stays false; only the unreadable
    // root directory sector hides files and sets it.
    const ListingCase cases[] = {
        {"wholeDisk", readme, {},
         "1980-01-01 00:00        1000  /README.TXT\n"
         "1 files, 0 directories, 1000 bytes\n",
         false},
        {"damagedFile", readme, {34},
         "1980-01-01 00:00        1000  /README.TXT  DAMAGED\n"
         "1 files, 0 directories, 1000 bytes; 1 damaged\n",
         false},
        {"rootDirectoryUnreadable", readme, {19},
         "0 files, 0 directories, 0 bytes; 1 damaged part hides files\n"
         "Damage: the root directory's sector 19 is unreadable: the files listed there are lost from view\n",
         true},
        {"loopAndSecondPath",
         [](FatTestVolume& v) {
             v.Chain(2, 1);
             v.Chain(3, 1);
             v.AddEntry(FatTestVolume::kRoot, "A          ", kDirectory, 2);
             // SELF names cluster 2, A's own directory, so it loops. ALIAS in B names the same
             // cluster and is told as a second path. Neither is counted again, so the total stays
             // at 2 directories.
             v.AddEntry(2, "SELF       ", kDirectory, 2);
             v.AddEntry(FatTestVolume::kRoot, "B          ", kDirectory, 3);
             v.AddEntry(3, "ALIAS      ", kDirectory, 2);
         },
         {},
         "1980-00-00 00:00       <DIR>  /A\n"
         "1980-00-00 00:00       <DIR>  /A/SELF  LOOPS BACK TO /A\n"
         "1980-00-00 00:00       <DIR>  /B\n"
         "1980-00-00 00:00       <DIR>  /B/ALIAS  SAME AS /A\n"
         "0 files, 2 directories, 0 bytes; 1 loop; 1 second path\n",
         false},
    };
    // Each case builds a fresh volume and marks its unreadable sectors in one flag per sector;
    // ASSERT stops the test at the first case that fails to list.
    for (const ListingCase& c : cases) {
        FatTestVolume built;
        c.build(built);
        std::vector<bool> unreadable(kSectors, false);
        for (const int n : c.unreadable)
            unreadable[static_cast<std::size_t>(n)] = true;
        FileListing listing;
        std::string error;
        ASSERT_TRUE(MakeFileListing(built.Bytes(), unreadable, listing, error)) << c.name << ": " << error;
        EXPECT_EQ(listing.text, c.text) << c.name;
        EXPECT_EQ(listing.filesLost, c.filesLost) << c.name;
    }
}
}  // namespace
