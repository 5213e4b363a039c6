// Any bytes as a floppy's FAT12 file system, with any of its sectors
// unreadable: the reader, mirvel-cli's listing and the rescue's report made
// from it, as a hostile disk or a damaged one hands them over.  Besides the
// sanitizers' findings (and libFuzzer's bounds on time and memory), the
// properties below end the run.
//
// The input: two bytes, the disk's sectors (little-endian; a count that is
// no format's picks one), a byte N, N sector numbers of two bytes that are
// unreadable, then the disk's first bytes; the rest of the disk is zeros.

#include "disk/disk_format.h"
#include "rescue/fat12_volume.h"
#include "rescue/file_listing.h"
#include "rescue/rescue_report.h"
#include "rescue/shown_name.h"
#include "tests/fuzz/fuzz_support.h"
#include "tests/support/terminal_safety.h"

#include <algorithm>
#include <string_view>

namespace {
const DiskFormat& FormatOf(unsigned sectors)
{
    const DiskFormat* format = FormatOfSize(static_cast<long long>(sectors) * DiskGeometry::kBytesPerSector);
    return format != nullptr ? *format : KnownFormats()[sectors % KnownFormats().size()];
}

void CheckShown(const std::string& text, const char* what)
{
    if (!TerminalSafetyFault(text).empty())
        PropertyFailed(what);
    if (!text.empty() && text.back() != '\n')
        PropertyFailed("a text of lines does not end its last line");
}

void CheckFiles(const Fat12Volume& volume, int sectors)
{
    std::vector<bool> taken(static_cast<std::size_t>(sectors), false);
    for (const FatFile& file : volume.Files()) {
        if (!TerminalSafetyFault(file.path).empty() || file.path.find('\n') != std::string::npos)
            PropertyFailed("a path is not fit to show");
        for (const int n : file.sectors) {
            if (n < 0 || n >= sectors)
                PropertyFailed("a file's sector lies outside the disk");
            if (taken[static_cast<std::size_t>(n)])
                PropertyFailed("a sector belongs to two files");
            taken[static_cast<std::size_t>(n)] = true;
        }
    }
    // Each entry is 32 bytes of a directory read once.
    if (volume.Files().size() > static_cast<std::size_t>(sectors) * 16)
        PropertyFailed("more entries than the disk has room for");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The rule for names on the input's first bytes as a name: a name on a
    // disk is at most 255 characters, and the rest of the time goes to the
    // reader.
    const std::string_view bytes(reinterpret_cast<const char*>(data), std::min<std::size_t>(size, 1024));
    const std::string shownName = ShownName(bytes);
    if (!TerminalSafetyFault(shownName).empty() || !TerminalSafetyFault(ShownText(bytes)).empty() ||
        shownName.find('/') != std::string::npos)
        PropertyFailed("the rule for names let through what a terminal acts on");
    if (size < 3)
        return 0;
    const DiskFormat& format = FormatOf(data[0] | (data[1] << 8));
    const int sectors = format.geometry.TotalSectors();
    const std::size_t count = data[2];
    std::size_t at = 3;
    std::vector<bool> unreadable(static_cast<std::size_t>(sectors), false);
    for (std::size_t k = 0; k < count && at + 1 < size; ++k, at += 2)
        unreadable[static_cast<std::size_t>((data[at] | (data[at + 1] << 8)) % sectors)] = true;
    // One buffer for every run: a fresh disk's worth of memory each time
    // would cost more than the reading.
    static std::vector<std::uint8_t> image;
    image.assign(static_cast<std::size_t>(format.geometry.TotalBytes()), 0);
    if (at < size)
        std::copy_n(data + at, std::min(size - at, image.size()), image.begin());

    Fat12Volume volume;
    std::string error;
    if (volume.Read(image, unreadable, error)) {
        CheckFiles(volume, sectors);
        for (const std::string& sentence : volume.LostFromView())
            CheckShown(sentence + "\n", "a sentence of what is lost is not fit to show");
    } else if (error.empty()) {
        PropertyFailed("a volume refused without a reason");
    }
    FileListing listing;
    if (MakeFileListing(image, unreadable, listing, error)) {
        CheckShown(listing.text, "the listing is not fit to show");
        if (listing.filesLost != !volume.LostFromView().empty())
            PropertyFailed("the listing's verdict differs from what the volume lost");
    }
    RescueMap map(sectors);
    for (int n = 0; n < sectors; ++n)
        map.SetState(n, unreadable[static_cast<std::size_t>(n)] ? SectorState::Bad : SectorState::Finished);
    CheckShown(MapReportText(map, format.geometry, image), "the report is not fit to show");
    return 0;
}
