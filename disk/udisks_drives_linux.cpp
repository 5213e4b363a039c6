// udisks2's objects, read with one call of the object manager
// (GetManagedObjects: a{oa{sa{sv}}}), walked property by property; what
// is not looked for, or not of the type looked for, is skipped.

#include "disk/udisks_drives.h"

#include "disk/disk_format.h"
#include "disk/udisks_bus_linux.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>

namespace {
// The object manager is asked for udisks2's objects at this path.
constexpr const char* kObjectRoot = "/org/freedesktop/UDisks2";
constexpr const char* kBlockInterface = "org.freedesktop.UDisks2.Block";
constexpr const char* kDriveInterface = "org.freedesktop.UDisks2.Drive";
constexpr const char* kPartitionInterface = "org.freedesktop.UDisks2.Partition";
// Far beyond any machine's disks; a peer that sends more is not read on.
constexpr int kMostObjects = 4096;
// Bounds how many entries of one drive's MediaCompatibility list are read; entries past it are not
// looked at.
constexpr int kMostMedia = 64;
// A SCSI inquiry gives 8 characters of vendor and 16 of model.
constexpr std::size_t kLongestName = 40;
// A longer node is refused by IsSafeDevicePath; ReadDevicePath keeps one byte more than this, so
// an overlong node stays overlong and is refused rather than cut to a shorter path that would
// pass.
constexpr std::size_t kLongestDevicePath = 255;
// The list is made while a window opens: a udisks2 that does not answer
// soon is taken for none.
constexpr std::uint64_t kAnswerTimeoutMicroseconds = 2000000;

// One object with the Block interface; `drive` is the object path of its drive, matched later
// against the keys of Objects::drives.
struct BlockSeen {
    bool partition = false;  // a part of a disk, not the drive's whole disk
    std::string device;
    std::string drive;
    std::uint64_t size = 0;
};

struct DriveSeen {
    std::string vendor;
    std::string model;
    bool takesFloppies = false;
};

// What one reply yields: blocks in reply order and drives keyed by object path, joined only after
// the whole reply is read, since a block may come before its drive.
struct Objects {
    std::vector<BlockSeen> blocks;
    std::map<std::string, DriveSeen> drives;
};

// Reads a property's value when the variant holds `signature`; false (the
// value skipped) otherwise.
bool EnterVariantOf(sd_bus_message* m, const char* signature)
{
    // On a mismatch the variant is skipped, so the cursor stays in step with the next dictionary
    // entry; on success the caller reads the value and must leave the variant with exit_container.
    char type = 0;
    const char* contents = nullptr;
    if (sd_bus_message_peek_type(m, &type, &contents) <= 0 || type != 'v' || contents == nullptr ||
        std::string(contents) != signature) {
        sd_bus_message_skip(m, "v");
        return false;
    }
    return sd_bus_message_enter_container(m, 'v', signature) > 0;
}

// Reads a string-like value ("s" or "o"); `value` is left as it was when the variant holds another
// type or the read fails.
bool ReadString(sd_bus_message* m, const char* signature, std::string& value)
{
    if (!EnterVariantOf(m, signature))
        return false;
    const char* text = nullptr;
    const bool read = sd_bus_message_read_basic(m, signature[0], &text) > 0 && text != nullptr;
    if (read)
        value = text;
    sd_bus_message_exit_container(m);
    return read;
}

// A block device's node comes as a NUL-terminated byte string.
void ReadDevicePath(sd_bus_message* m, std::string& value)
{
    if (!EnterVariantOf(m, "ay"))
        return;
    const void* bytes = nullptr;
    std::size_t size = 0;
    if (sd_bus_message_read_array(m, 'y', &bytes, &size) >= 0 && bytes != nullptr) {
        // Example: the 9 bytes "/dev/fd0" plus a NUL give "/dev/fd0"; with no NUL in the first 256
        // bytes, all 256 stay and IsSafeDevicePath refuses them.
        std::string text(static_cast<const char*>(bytes), std::min(size, kLongestDevicePath + 1));
        value = text.substr(0, text.find('\0'));
    }
    sd_bus_message_exit_container(m);
}

void ReadSize(sd_bus_message* m, std::uint64_t& value)
{
    if (!EnterVariantOf(m, "t"))
        return;
    // A failed read leaves `value` as it was, 0 for a fresh BlockSeen, which DescriptionOf shows
    // as no disk.
    sd_bus_message_read_basic(m, 't', &value);
    sd_bus_message_exit_container(m);
}

// "floppy" among a drive's media; the Zip and Jaz disks ("floppy_zip") are
// no floppy disks for Mirvel.
bool ReadTakesFloppies(sd_bus_message* m)
{
    if (!EnterVariantOf(m, "as"))
        return false;
    bool floppy = false;
    if (sd_bus_message_enter_container(m, 'a', "s") > 0) {
        const char* medium = nullptr;
        for (int n = 0; n < kMostMedia && sd_bus_message_read_basic(m, 's', &medium) > 0; ++n)
            floppy |= medium != nullptr && std::string(medium) == "floppy";
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    return floppy;
}

// Walks one interface's properties (a{sv}), keeping what `take` reads and
// skipping the rest.
template <typename Take>
void WalkProperties(sd_bus_message* m, Take take)
{
    // `take` must consume each property's variant, by reading or skipping it, so the exit below
    // lands on the next entry; every branch in ReadBlock and ReadDrive does.
    if (sd_bus_message_enter_container(m, 'a', "{sv}") <= 0)
        return;
    while (sd_bus_message_enter_container(m, 'e', "sv") > 0) {
        const char* name = nullptr;
        if (sd_bus_message_read_basic(m, 's', &name) > 0 && name != nullptr)
            take(std::string(name));
        else
            sd_bus_message_skip(m, "v");
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
}

void ReadBlock(sd_bus_message* m, BlockSeen& block)
{
    WalkProperties(m, [&](const std::string& name) {
        if (name == "Device")
            ReadDevicePath(m, block.device);
        else if (name == "Drive")
            ReadString(m, "o", block.drive);
        else if (name == "Size")
            ReadSize(m, block.size);
        else
            sd_bus_message_skip(m, "v");
    });
}

void ReadDrive(sd_bus_message* m, const std::string& object, Objects& objects)
{
    DriveSeen drive;
    WalkProperties(m, [&](const std::string& name) {
        if (name == "Vendor")
            ReadString(m, "s", drive.vendor);
        else if (name == "Model")
            ReadString(m, "s", drive.model);
        else if (name == "MediaCompatibility")
            drive.takesFloppies = ReadTakesFloppies(m);
        else
            sd_bus_message_skip(m, "v");
    });
    // A later Drive interface on the same object replaces the earlier one.
    objects.drives[object] = drive;
}

// One object: its path, then its interfaces with their properties.
void ReadObject(sd_bus_message* m, Objects& objects)
{
    const char* path = nullptr;
    // An unreadable path makes the whole interface map be skipped, so the next object is still
    // read in step.
    if (sd_bus_message_read_basic(m, 'o', &path) <= 0 || path == nullptr) {
        sd_bus_message_skip(m, "a{sa{sv}}");
        return;
    }
    const std::string object = path;
    if (sd_bus_message_enter_container(m, 'a', "{sa{sv}}") <= 0)
        return;
    std::optional<BlockSeen> block;
    // Gathered over all interfaces and applied after the loop, so the Partition interface marks
    // the block whichever of the two comes first.
    bool partition = false;
    while (sd_bus_message_enter_container(m, 'e', "sa{sv}") > 0) {
        const char* interface = nullptr;
        sd_bus_message_read_basic(m, 's', &interface);
        const std::string name = interface != nullptr ? interface : "";
        partition |= name == kPartitionInterface;
        if (name == kBlockInterface)
            ReadBlock(m, block.emplace());
        else if (name == kDriveInterface)
            ReadDrive(m, object, objects);
        else
            sd_bus_message_skip(m, "a{sv}");
        sd_bus_message_exit_container(m);
    }
    sd_bus_message_exit_container(m);
    if (block) {
        block->partition = partition;
        objects.blocks.push_back(*block);
    }
}

bool ReadObjects(sd_bus_message* reply, Objects& objects)
{
    if (sd_bus_message_enter_container(reply, 'a', "{oa{sa{sv}}}") <= 0)
        return false;
    // Reading stops after kMostObjects objects; those already read are kept, and the reply still
    // counts as read.
    for (int n = 0; n < kMostObjects && sd_bus_message_enter_container(reply, 'e', "oa{sa{sv}}") > 0;
         ++n) {
        ReadObject(reply, objects);
        sd_bus_message_exit_container(reply);
    }
    return true;
}

// A node Mirvel would open: under /dev/, printable characters, no way up.
bool IsSafeDevicePath(const std::string& path)
{
    // Example: "/dev/fd0" passes; "/dev/../etc/x" fails on "/../"; "/dev/fd 0" fails the printable
    // check, which also rejects every byte from 0x7f up.
    if (path.rfind("/dev/", 0) != 0 || path.size() > kLongestDevicePath ||
        path.find("/../") != std::string::npos)
        return false;
    return std::all_of(path.begin(), path.end(), [](char c) { return c > 0x20 && c < 0x7f; });
}

std::string DescriptionOf(const DriveSeen& drive, std::uint64_t size)
{
    std::string name = SafeBusText(drive.vendor, kLongestName);
    const std::string model = SafeBusText(drive.model, kLongestName);
    // Example: an empty vendor and the model "USB-FDU" give "USB-FDU"; both empty give "floppy
    // drive".
    if (!name.empty() && !model.empty())
        name += ' ';
    name += model;
    if (name.empty())
        name = "floppy drive";
    const DiskFormat* format =
        size == 0 || size > (1ull << 40) ? nullptr : FormatOfSize(static_cast<long long>(size));
    if (format != nullptr)
        return name + ", " + format->name;
    // Example: size 0 gives ", no disk"; a size FormatOfSize does not know gives ", a disk of no
    // floppy format".
    return name + (size == 0 ? ", no disk" : ", a disk of no floppy format");
}
}  // namespace

std::optional<std::vector<DriveEntry>> ListUdisksFloppyDrives()
{
    sd_bus* rawBus = nullptr;
    if (sd_bus_open_system(&rawBus) < 0)
        return std::nullopt;
    Bus bus(rawBus);
    sd_bus_message* rawCall = nullptr;
    if (sd_bus_message_new_method_call(bus.get(), &rawCall, kUdisksService, kObjectRoot,
                                       "org.freedesktop.DBus.ObjectManager", "GetManagedObjects") < 0)
        return std::nullopt;
    Message call(rawCall);
    sd_bus_error error = SD_BUS_ERROR_NULL;
    sd_bus_message* rawReply = nullptr;
    // kAnswerTimeoutMicroseconds is 2 s; the error's text is not used, so it is freed at once, and
    // any failure to call or to read the reply makes the result std::nullopt.
    const int called = sd_bus_call(bus.get(), call.get(), kAnswerTimeoutMicroseconds, &error, &rawReply);
    sd_bus_error_free(&error);
    Message reply(rawReply);
    Objects objects;
    if (called < 0 || !ReadObjects(reply.get(), objects))
        return std::nullopt;
    std::vector<DriveEntry> drives;
    // A block is listed only when it is a whole disk, its drive was seen and takes floppies, and
    // its node passes IsSafeDevicePath.
    for (const BlockSeen& block : objects.blocks) {
        const auto drive = objects.drives.find(block.drive);
        if (block.partition || drive == objects.drives.end() || !drive->second.takesFloppies ||
            !IsSafeDevicePath(block.device))
            continue;
        drives.push_back({block.device, DescriptionOf(drive->second, block.size)});
    }
    // Sorted by node, so the list's order does not depend on the order in which udisks2 sent its
    // objects.
    std::sort(drives.begin(), drives.end(),
              [](const DriveEntry& a, const DriveEntry& b) { return a.path < b.path; });
    return drives;
}
