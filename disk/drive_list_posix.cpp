/*
 * Lists floppy drives by walking a sysfs block directory and a device directory whose roots are
 * parameters, then merges in the udisks list when ListUdisksFloppyDrives returns one. A block
 * device counts when its name starts with "fd", or when it is removable and either sits under a
 * USB interface of mass-storage class with the UFI subclass or is exactly a known format's size.
 * Entries carry the device node's path, and every returned list is sorted by path.
 */
#include "disk/drive_list_posix.h"

#include "disk/disk_format.h"
#include "disk/udisks_drives.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
// USB mass storage with the UFI command set: what USB floppy drives report.
constexpr const char* kMassStorageClass = "08";
constexpr const char* kUfiSubclass = "04";

// The first line of a sysfs attribute, without surrounding blanks; empty
// when it cannot be read.
std::string ReadAttribute(const fs::path& file)
{
    // An unreadable file leaves the line empty, so the result is empty; only the first line is
    // read, and "  08\t" gives "08".
    std::ifstream in(file);
    std::string line;
    std::getline(in, line);
    const auto first = line.find_first_not_of(" \t");
    if (first == std::string::npos)
        return {};
    return line.substr(first, line.find_last_not_of(" \t") - first + 1);
}

// True when a USB interface above the block device's device directory is a
// floppy drive's.
bool IsUsbFloppy(const fs::path& blockEntry, const fs::path& sysRoot)
{
    std::error_code error;
    // Resolving the link gives the real device directory, whose parents are the USB interface and
    // device.
    fs::path dir = fs::canonical(blockEntry / "device", error);
    if (error)
        return false;
    const fs::path root = fs::canonical(sysRoot, error);
    // Climbs toward the root and stops at sysRoot, at the filesystem root or after 16 levels; the
    // first directory with bInterfaceClass decides, so an interface of another class gives false
    // without looking further up.
    for (int depth = 0; depth < 16 && !dir.empty() && dir != root && dir != dir.root_path();
         ++depth, dir = dir.parent_path()) {
        if (fs::exists(dir / "bInterfaceClass", error))
            return ReadAttribute(dir / "bInterfaceClass") == kMassStorageClass &&
                   ReadAttribute(dir / "bInterfaceSubClass") == kUfiSubclass;
    }
    return false;
}

// The known format whose disk is as large as the block device; sysfs gives
// the size in 512-byte units.  nullptr for any other size.
const DiskFormat* FloppyFormatOf(const fs::path& blockEntry)
{
    const std::string units = ReadAttribute(blockEntry / "size");
    // Rejecting blanks, signs and more than nine digits keeps std::stoll from throwing or
    // overflowing; "2880" units gives 1,474,560 bytes, the 1.44 MB format.
    if (units.empty() || units.size() > 9 ||
        units.find_first_not_of("0123456789") != std::string::npos)
        return nullptr;
    return FormatOfSize(std::stoll(units) * 512);
}

std::string ModelOf(const fs::path& blockEntry)
{
    std::string vendor = ReadAttribute(blockEntry / "device" / "vendor");
    const std::string model = ReadAttribute(blockEntry / "device" / "model");
    // The space goes in only when both parts are present, so one missing part leaves no stray
    // blank.
    if (!vendor.empty() && !model.empty())
        vendor += ' ';
    return vendor + model;
}
}  // namespace

std::vector<DriveEntry> ListFloppyDrives(const std::string& sysRoot, const std::string& devRoot)
{
    std::vector<DriveEntry> drives;
    std::error_code error;
    // With the error_code overload a missing block directory yields no entries and an empty list
    // rather than an exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(fs::path(sysRoot) / "block", error)) {
        const std::string name = entry.path().filename().string();
        const fs::path node = fs::path(devRoot) / name;
        // A sysfs entry with no matching node under devRoot cannot be opened, so it is not
        // offered.
        if (!fs::exists(node, error))
            continue;
        // Names beginning with "fd" are taken without the removable or size checks below.
        if (name.rfind("fd", 0) == 0) {
            drives.push_back({node.string(), "floppy drive"});
            continue;
        }
        if (ReadAttribute(entry.path() / "removable") != "1")
            continue;
        const bool usbFloppy = IsUsbFloppy(entry.path(), sysRoot);
        const DiskFormat* floppySized = FloppyFormatOf(entry.path());
        // Past this test floppySized is non-null whenever usbFloppy is false, so the description
        // below can read its name.
        if (!usbFloppy && floppySized == nullptr)
            continue;
        // A USB floppy is described as such even when its size also matches a format; otherwise
        // the text is, for example, "removable 1.44 MB disk" followed by the model.
        std::string description = usbFloppy ? std::string("USB floppy drive")
                                            : "removable " + std::string(floppySized->name) + " disk";
        if (const std::string model = ModelOf(entry.path()); !model.empty())
            description += " " + model;
        drives.push_back({node.string(), description});
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.path < b.path; });
    return drives;
}

std::vector<DriveEntry> WithUdisksNames(const std::vector<DriveEntry>& udisks,
                                        const std::vector<DriveEntry>& sysfs)
{
    // udisks entries are kept as they are; a sysfs entry is added only when no udisks entry has
    // its path.
    std::vector<DriveEntry> drives = udisks;
    for (const DriveEntry& drive : sysfs) {
        const bool known = std::any_of(udisks.begin(), udisks.end(),
                                       [&](const DriveEntry& named) { return named.path == drive.path; });
        if (!known)
            drives.push_back(drive);
    }
    std::sort(drives.begin(), drives.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.path < b.path; });
    return drives;
}

std::vector<DriveEntry> ListFloppyDrives()
{
    const std::vector<DriveEntry> sysfs = ListFloppyDrives("/sys", "/dev");
    // Without a udisks answer the sysfs list alone is returned.
    if (const std::optional<std::vector<DriveEntry>> udisks = ListUdisksFloppyDrives())
        return WithUdisksNames(*udisks, sysfs);
    return sysfs;
}
