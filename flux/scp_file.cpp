/*
 * Reads a SuperCard Pro flux image one revolution at a time. Open checks the signature and header
 * and keeps the revolution count, heads byte, tick length, interval width and the track table.
 * ReadRevolution goes from a table entry to the track header, then to one revolution entry, then
 * to its intervals, which it turns into nanoseconds. Every byte passes through ReadAt, which
 * refuses ranges past the size measured at Open, and m_raw is reused as each revolution's buffer.
 * TrackNumber and Cylinders both follow ByCylinderAlone, which looks at the heads byte and at
 * which table entries are filled.
 */
#include "flux/scp_file.h"

#include "platform/utf8_path.h"

#include <algorithm>
#include <filesystem>

namespace {
constexpr std::size_t kHeaderBytes = 16;
constexpr std::size_t kTrackHeaderBytes = 4;
constexpr std::size_t kRevolutionEntryBytes = 12;
constexpr std::uint32_t kOverflow = 65536;

std::uint32_t Little32(const std::uint8_t* bytes)
{
    return std::uint32_t{bytes[0]} | std::uint32_t{bytes[1]} << 8 | std::uint32_t{bytes[2]} << 16 |
           std::uint32_t{bytes[3]} << 24;
}

std::uint32_t Big(const std::uint8_t* bytes, bool wide)
{
    if (!wide)
        return std::uint32_t{bytes[0]} << 8 | bytes[1];
    return std::uint32_t{bytes[0]} << 24 | std::uint32_t{bytes[1]} << 16 | std::uint32_t{bytes[2]} << 8 |
           bytes[3];
}
}  // namespace

bool ScpFile::ReadAt(std::uint64_t offset, void* buffer, std::size_t size)
{
    // Written as size > m_size - offset so that offset + size cannot overflow.
    if (offset > m_size || size > m_size - offset)
        return false;
    // Clears the eof or fail state an earlier short read left, which would otherwise make seekg
    // and read fail.
    m_stream.clear();
    m_stream.seekg(static_cast<std::streamoff>(offset));
    m_stream.read(static_cast<char*>(buffer), static_cast<std::streamsize>(size));
    return static_cast<std::size_t>(m_stream.gcount()) == size;
}

bool ScpFile::Open(const std::string& path, std::string& error)
{
    Close();
    m_path = path;
    std::error_code failure;
    const std::filesystem::path fsPath = Utf8Path(path);
    m_size = std::filesystem::file_size(fsPath, failure);
    if (failure) {
        error = "the flux image " + path + " cannot be read: " + failure.message();
        return false;
    }
    m_stream.open(fsPath, std::ios::binary);
    std::uint8_t header[kHeaderBytes];
    if (!m_stream || !ReadAt(0, header, sizeof header) || header[0] != 'S' || header[1] != 'C' ||
        header[2] != 'P') {
        error = path + " is no SuperCard Pro flux image: it does not begin with \"SCP\"";
        Close();
        return false;
    }
    // Width bytes 0 and 16 both mean 16-bit intervals.
    const int width = header[9];
    if (header[5] == 0 || (width != 0 && width != 16 && width != 32)) {
        error = "the flux image " + path + " is damaged: its header says " +
                (header[5] == 0 ? std::string("no revolution was read")
                                : "flux intervals are " + std::to_string(width) + " bits wide");
        Close();
        return false;
    }
    m_revolutions = header[5];
    m_headsField = header[10];
    // 25 ns times one more than the byte: 0 gives 25 ns, and 1 gives 50 ns.
    m_tickNs = 25 * (header[11] + 1);
    m_wideCells = width == 32;
    std::vector<std::uint8_t> table(kScpTrackEntries * 4, 0);
    // The header read already proved m_size is at least 16, so this cannot wrap. A file shorter
    // than the table leaves the missing entries at 0, which means no track.
    const std::size_t tableBytes =
        static_cast<std::size_t>(std::min<std::uint64_t>(table.size(), m_size - kHeaderBytes));
    ReadAt(kHeaderBytes, table.data(), tableBytes);
    m_trackOffsets.assign(kScpTrackEntries, 0);
    for (int track = 0; track < kScpTrackEntries; ++track)
        m_trackOffsets[static_cast<std::size_t>(track)] = Little32(table.data() + track * 4);
    return true;
}

void ScpFile::Close()
{
    if (m_stream.is_open())
        m_stream.close();
    m_trackOffsets.clear();
    m_revolutions = 0;
}

bool ScpFile::HasTrack(int track) const
{
    return track >= 0 && track < static_cast<int>(m_trackOffsets.size()) &&
           m_trackOffsets[static_cast<std::size_t>(track)] != 0;
}

int ScpFile::LastTrack() const
{
    for (int track = static_cast<int>(m_trackOffsets.size()) - 1; track >= 0; --track)
        if (HasTrack(track))
            return track;
    return -1;
}

int ScpFile::TrackNumber(int cylinder, int head) const
{
    // With heads byte 1 and entries 0 and 1 both filled, cylinder 1 head 0 is track 1, not 2.
    return ByCylinderAlone() ? cylinder : cylinder * 2 + head;
}

int ScpFile::Cylinders() const
{
    const int last = LastTrack();
    if (last < 0)
        return 0;
    // A last track of 159, numbered by cylinder and head, gives 80 cylinders.
    return ByCylinderAlone() ? last + 1 : last / 2 + 1;
}

bool ScpFile::ByCylinderAlone() const
{
    if (m_headsField != 1 && m_headsField != 2)
        return false;
    bool even = false;
    bool odd = false;
    for (int track = 0; track < static_cast<int>(m_trackOffsets.size()); ++track)
        if (HasTrack(track))
            (track % 2 == 0 ? even : odd) = true;
    // Needs at least one even and one odd entry; heads byte 0 (both heads) never counts by
    // cylinder alone.
    return even && odd;
}

bool ScpFile::ReadRevolution(int track, int revolution, std::vector<std::uint32_t>& fluxNs,
                             std::string& error)
{
    fluxNs.clear();
    if (!HasTrack(track) || revolution < 0 || revolution >= m_revolutions) {
        error = "the flux image holds no revolution " + std::to_string(revolution + 1) + " of track " +
                std::to_string(track);
        return false;
    }
    const std::uint64_t start = m_trackOffsets[static_cast<std::size_t>(track)];
    std::uint8_t trackHeader[kTrackHeaderBytes];
    std::uint8_t entry[kRevolutionEntryBytes];
    const std::uint64_t entryAt = start + kTrackHeaderBytes + std::uint64_t{kRevolutionEntryBytes} *
                                                                  static_cast<std::uint64_t>(revolution);
    if (!ReadAt(start, trackHeader, sizeof trackHeader) || trackHeader[0] != 'T' ||
        trackHeader[1] != 'R' || trackHeader[2] != 'K' || !ReadAt(entryAt, entry, sizeof entry)) {
        error = "track " + std::to_string(track) + " of the flux image lies outside the file or has no "
                "track header";
        return false;
    }
    // Bytes 4..7 of the entry count the intervals, and bytes 8..11 give their offset from the
    // track's start.
    const std::uint64_t cells = Little32(entry + 4);
    const std::uint64_t dataAt = start + Little32(entry + 8);
    const std::size_t width = m_wideCells ? 4 : 2;
    const std::uint64_t wanted = std::min<std::uint64_t>(cells, kMostFluxPerRevolution);
    // The whole stored length must fit, even when only `wanted` intervals are read; dividing keeps
    // cells * width from overflowing.
    if (dataAt > m_size || cells > (m_size - dataAt) / width) {
        error = "revolution " + std::to_string(revolution + 1) + " of track " + std::to_string(track) +
                " runs past the end of the flux image";
        return false;
    }
    m_raw.resize(static_cast<std::size_t>(wanted) * width);
    if (!ReadAt(dataAt, m_raw.data(), m_raw.size())) {
        error = "revolution " + std::to_string(revolution + 1) + " of track " + std::to_string(track) +
                " cannot be read from the flux image";
        return false;
    }
    fluxNs.resize(static_cast<std::size_t>(wanted));
    std::uint32_t* out = fluxNs.data();
    const std::uint8_t* in = m_raw.data();
    const std::uint8_t* const end = in + m_raw.size();
    const auto tick = static_cast<std::uint64_t>(m_tickNs);
    std::uint64_t pending = 0;
    // A stored 0 carries 65536 counts to the next value, so 0 then 16 give (65536 + 16) * 25 ns. A
    // 0 at the very end adds nothing.
    for (; in != end; in += width) {
        const std::uint32_t value = Big(in, m_wideCells);
        if (value == 0) [[unlikely]] {
            pending += kOverflow;
            continue;
        }
        *out++ = static_cast<std::uint32_t>(std::min<std::uint64_t>((pending + value) * tick, UINT32_MAX));
        pending = 0;
    }
    // Each 0 read produced no interval, so fewer than `wanted` entries may have been filled.
    fluxNs.resize(static_cast<std::size_t>(out - fluxNs.data()));
    return true;
}
