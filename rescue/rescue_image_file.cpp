/*
 * Keeps a rescue's raw image on disk and loads images back into memory. A RescueImageFile is
 * either created zero-filled or opened. Each Save first pads a short file with zeros up to the
 * disk's length, then writes only the dirty sectors at n * 512, then syncs. m_length tracks the
 * file's length so the padding is written only once. Of the free functions, ReadFileOfSize demands
 * an exact length. ReadImageOfMap accepts a shorter file when the map claims no finished sector
 * past its end, leaving the missing tail as zeros.
 */
#include "rescue/rescue_image_file.h"

#include "disk/disk_format.h"
#include "image/output_file.h"
#include "image/link_target.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
constexpr long long kSectorBytes = DiskGeometry::kBytesPerSector;

// _fseeki64 and fseeko take offsets wider than fseek's long, which is 32 bits on some platforms.
bool Seek(std::FILE* file, long long offset)
{
#if defined(_WIN32)
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}

// The first sector past the end of a file `length` bytes long that the
// map calls finished, or -1.
int FinishedSectorPast(const RescueMap& map, long long length)
{
    // Starts at the first sector not wholly inside the file. A length of 1000 gives 1000 / 512 =
    // 1, so sector 1, of which the file holds only 488 bytes, is checked too.
    for (long long n = length / kSectorBytes; n < map.Sectors(); ++n)
        if (map.State(static_cast<int>(n)) == SectorState::Finished)
            return static_cast<int>(n);
    return -1;
}

// The length of the regular file at path, or -1 with a reason.
long long RegularFileLength(const std::string& path, std::string& error)
{
    std::error_code failure;
    // Status is checked before the size so a directory or device is refused with its own reason.
    const auto status = std::filesystem::status(Utf8Path(path), failure);
    if (failure) {
        error = "cannot read " + path + ": " + failure.message();
        return -1;
    }
    if (!std::filesystem::is_regular_file(status)) {
        error = path + " is not a regular file";
        return -1;
    }
    const auto length = std::filesystem::file_size(Utf8Path(path), failure);
    if (failure) {
        error = "cannot read " + path + ": " + failure.message();
        return -1;
    }
    return static_cast<long long>(length);
}

// Reads `length` bytes from the start of the file at path into bytes.
bool ReadStart(const std::string& path, long long length, std::vector<std::uint8_t>& bytes,
               std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    // bytes must already hold at least length bytes. ReadImageOfMap sizes it to the whole disk
    // first, so the part past the file stays zero.
    const auto count = static_cast<std::size_t>(length);
    const bool read = std::fread(bytes.data(), 1, count, file) == count;
    std::fclose(file);
    if (!read)
        error = "cannot read " + path + ": " + LastFileErrorText();
    return read;
}
}  // namespace

RescueImageFile::~RescueImageFile()
{
    // A close failure is not reported from here; callers that need to know call Close themselves.
    Close();
}

bool RescueImageFile::Create(const std::string& path, long long bytes, std::string& error)
{
    std::string target;
    // Resolving first makes the exclusive create below act on the file the link chain ends at, not
    // on path itself.
    if (!FinalLinkTarget(path, target, error)) {
        error = "cannot create the image " + error;
        return false;
    }
    bool exists = false;
    std::string reason;
    std::FILE* file = CreateExclusiveFile(target, exists, reason);
    if (file == nullptr) {
        error = "cannot create the image " + path + ": " + reason;
        return false;
    }
    // Zeros are written a sector at a time. For bytes = 1474560 that is 2880 writes; a count that
    // is not a whole number of sectors is rounded up to one.
    const std::vector<char> zeros(static_cast<std::size_t>(kSectorBytes), 0);
    bool written = true;
    for (long long done = 0; written && done < bytes; done += kSectorBytes)
        written = std::fwrite(zeros.data(), 1, zeros.size(), file) == zeros.size();
    // Flushed and synced before closing, so a failure to reach the medium is caught here and the
    // half-made file is removed.
    written = written && std::fflush(file) == 0 && SyncToMedium(file);
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write the image " + path + ": " + LastFileErrorText();
        // The resolved target is removed, not path, so a link at path survives a failed create.
        std::remove(target.c_str());
        return false;
    }
    // Going through Open treats a new image the same as a resumed one.
    return Open(path, bytes, error);
}

bool RescueImageFile::Open(const std::string& path, long long diskBytes, std::string& error)
{
    // Any file already held is closed first, so one object can be reopened on another image.
    Close();
    m_path = path;
    m_diskBytes = diskBytes;
    std::error_code failure;
    // The length is read before opening so Extend knows how much padding a short image needs.
    const auto length = std::filesystem::file_size(Utf8Path(path), failure);
    if (failure) {
        error = "cannot open the image " + path + ": " + failure.message();
        return false;
    }
    m_length = static_cast<long long>(length);
    // "r+b" updates in place without truncating, so sectors already saved in a resumed image are
    // kept.
    m_file = std::fopen(path.c_str(), "r+b");
    if (m_file == nullptr) {
        error = "cannot open the image " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RescueImageFile::Extend()
{
    // A file already at or past the disk's length is left as it is; only a short one is padded.
    if (m_length >= m_diskBytes)
        return true;
    const std::vector<char> zeros(static_cast<std::size_t>(kSectorBytes), 0);
    if (!Seek(m_file, m_length))
        return false;
    while (m_length < m_diskBytes) {
        // The last write may be partial. A 1000-byte file for a 1536-byte disk gets 512 zero
        // bytes, then 24.
        const auto count = static_cast<std::size_t>(std::min(kSectorBytes, m_diskBytes - m_length));
        if (std::fwrite(zeros.data(), 1, count, m_file) != count)
            return false;
        // m_length advances only by what was written, so a later Save resumes padding from the
        // right place.
        m_length += static_cast<long long>(count);
    }
    return true;
}

bool RescueImageFile::Save(const std::vector<std::uint8_t>& image, const std::vector<bool>& dirty,
                           std::string& error)
{
    // Padding comes first so the file reaches the disk's full length even when no dirty sector
    // lies past its old end. A null file or a failed pad skips every write.
    bool written = m_file != nullptr && Extend();
    // dirty is indexed by sector. image must hold at least dirty.size() * 512 bytes, since each
    // dirty sector is copied from its offset there.
    for (std::size_t n = 0; written && n < dirty.size(); ++n) {
        if (!dirty[n])
            continue;
        const long long offset = static_cast<long long>(n) * kSectorBytes;
        written = Seek(m_file, offset) &&
                  std::fwrite(image.data() + offset, 1, kSectorBytes, m_file) == kSectorBytes;
    }
    // A flush or sync failure counts as a failed save, so success is never reported for data still
    // sitting in buffers.
    written = written && std::fflush(m_file) == 0 && SyncToMedium(m_file);
    if (!written)
        error = "cannot write the image " + m_path + ": " + LastFileErrorText();
    return written;
}

bool RescueImageFile::Close()
{
    if (m_file == nullptr)
        return true;
    const bool closed = std::fclose(m_file) == 0;
    // Cleared even when fclose fails, since the stream is dissociated either way and a second
    // Close must not touch it.
    m_file = nullptr;
    return closed;
}

bool ReadFileOfSize(const std::string& path, long long size, std::vector<std::uint8_t>& bytes,
                    std::string& error)
{
    std::error_code failure;
    const auto length = std::filesystem::file_size(Utf8Path(path), failure);
    if (failure) {
        error = "cannot read " + path + ": " + failure.message();
        return false;
    }
    // The length is checked before reading, so a file of the wrong size is refused with both sizes
    // named and nothing read.
    if (static_cast<long long>(length) != size) {
        error = path + " is " + std::to_string(length) + " bytes long, not " + std::to_string(size) +
                " bytes as the disk";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size), 0);
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read)
        error = "cannot read " + path + ": " + LastFileErrorText();
    return read;
}

bool ReadImageOfMap(const std::string& path, const RescueMap& map, const std::string& mapPath,
                    std::vector<std::uint8_t>& bytes, std::string& error)
{
    const long long length = RegularFileLength(path, error);
    if (length < 0)
        return false;
    // Both messages share this lead-in, e.g. "x.img is 800000 bytes long, longer than the disk of
    // 737280 bytes that its map m.map describes".
    const std::string lengths = path + " is " + std::to_string(length) + " bytes long, ";
    const std::string disk = "the disk of " + std::to_string(map.Bytes()) + " bytes that its map " +
                             mapPath + " describes";
    if (length > map.Bytes()) {
        error = lengths + "longer than " + disk;
        return false;
    }
    // A shorter file passes only if every sector the map calls finished lies wholly inside it.
    const int claimed = FinishedSectorPast(map, length);
    if (claimed >= 0) {
        error = lengths + "shorter than " + disk + ", and the map says sector " +
                std::to_string(claimed) + ", which the image does not hold whole, was rescued";
        return false;
    }
    // The whole disk is zeroed before ReadStart fills only the file's length, so sectors past a
    // short file read as zeros.
    bytes.assign(static_cast<std::size_t>(map.Bytes()), 0);
    return ReadStart(path, length, bytes, error);
}
