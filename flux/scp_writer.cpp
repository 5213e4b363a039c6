/*
 * Writes an SCP image in one pass. Create fills the start of the file with zeros as room for the
 * header and track table. Each AddTrack turns its revolutions into 16-bit counts and writes a
 * track header and the counts through Put, which advances m_offset and adds every byte to
 * m_checksum. Finish seeks back and writes the header and table over that room. Calls go Create,
 * then AddTrack for each track, then Finish, and a failed write closes the file through Failed.
 */
#include "flux/scp_writer.h"

#include "flux/scp_file.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {
constexpr std::uint32_t kTickNs = 25;
constexpr std::size_t kHeaderBytes = 16;
// The header's flags: revolutions start at the index; a 3.5-inch or
// 5.25-inch drive of 96 tracks an inch; 360 rpm.
constexpr std::uint8_t kFlagIndex = 0x01;
constexpr std::uint8_t kFlag96Tpi = 0x02;
constexpr std::uint8_t kFlag360Rpm = 0x04;
// Disk type: "other", IBM PC MFM.
constexpr std::uint8_t kDiskTypePc = 0x80;

void Little32(std::uint8_t* at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<std::uint8_t>(value >> (8 * i));
}
}  // namespace

bool ScpWriter::Failed(std::string& error)
{
    error = "the flux image " + m_path + " cannot be written";
    m_file.close();
    return false;
}

bool ScpWriter::Put(const void* bytes, std::size_t size)
{
    const auto* at = static_cast<const std::uint8_t*>(bytes);
    m_file.write(static_cast<const char*>(bytes), static_cast<std::streamsize>(size));
    // Bytes count toward the checksum and the offset only after a write that succeeded.
    if (!m_file)
        return false;
    for (std::size_t i = 0; i < size; ++i)
        m_checksum += at[i];
    m_offset += static_cast<std::uint32_t>(size);
    return true;
}

bool ScpWriter::Create(const std::string& path, int revolutions, int heads, int rpm, std::string& error)
{
    m_path = path;
    m_revolutions = revolutions;
    m_heads = heads;
    m_rpm = rpm;
    m_trackOffsets.assign(kScpTrackEntries, 0);
    m_file.open(Utf8Path(path), std::ios::binary | std::ios::trunc);
    // The header and table are written again at the end; the table counts
    // in the checksum then, the header never.
    const std::vector<char> room(kHeaderBytes + kScpTrackEntries * 4, 0);
    m_file.write(room.data(), static_cast<std::streamsize>(room.size()));
    if (!m_file)
        return Failed(error);
    m_offset = static_cast<std::uint32_t>(room.size());
    return true;
}
bool ScpWriter::AddTrack(int track, const std::vector<std::vector<std::uint32_t>>& revolutions,
                         std::string& error)
{
    // The header states one revolution count for every track, so each track must bring exactly the
    // count given to Create.
    if (track < 0 || track >= kScpTrackEntries || revolutions.size() != static_cast<std::size_t>(m_revolutions)) {
        error = m_path + ": track " + std::to_string(track) + " does not fit the flux image";
        return false;
    }
    std::vector<std::vector<std::uint8_t>> data(revolutions.size());
    for (std::size_t r = 0; r < revolutions.size(); ++r)
        for (const std::uint32_t ns : revolutions[r]) {
            // 4000 ns rounds to 160 counts; a result of 0 becomes 1, since a stored 0 means a
            // carry.
            std::uint32_t ticks = static_cast<std::uint32_t>(std::lround(ns / static_cast<double>(kTickNs)));
            ticks = ticks == 0 ? 1 : ticks;
            // 70000 counts become a 0 word followed by 4464.
            for (; ticks >= 65536; ticks -= 65536)
                data[r].insert(data[r].end(), {0, 0});
            data[r].insert(data[r].end(), {static_cast<std::uint8_t>(ticks >> 8), static_cast<std::uint8_t>(ticks)});
        }
    std::vector<std::uint8_t> header(4 + 12 * revolutions.size());
    header[0] = 'T';
    header[1] = 'R';
    header[2] = 'K';
    header[3] = static_cast<std::uint8_t>(track);
    // Data offsets count from the start of this track header, as ScpFile reads them.
    std::uint32_t dataAt = static_cast<std::uint32_t>(header.size());
    for (std::size_t r = 0; r < revolutions.size(); ++r) {
        double ns = 0;
        for (const std::uint32_t interval : revolutions[r])
            ns += interval;
        // The entry's first field is the revolution's length in counts, rounded once from the
        // summed nanoseconds. It may therefore differ a little from the sum of the written counts.
        Little32(&header[4 + 12 * r], static_cast<std::uint32_t>(std::lround(ns / kTickNs)));
        // Counts words, with the carry zeros included.
        Little32(&header[8 + 12 * r], static_cast<std::uint32_t>(data[r].size() / 2));
        Little32(&header[12 + 12 * r], dataAt);
        dataAt += static_cast<std::uint32_t>(data[r].size());
    }
    // Taken before Put, so it points at this track's header.
    m_trackOffsets[static_cast<std::size_t>(track)] = m_offset;
    if (!Put(header.data(), header.size()))
        return Failed(error);
    for (const std::vector<std::uint8_t>& bytes : data)
        if (!Put(bytes.data(), bytes.size()))
            return Failed(error);
    m_firstTrack = m_firstTrack < 0 ? track : std::min(m_firstTrack, track);
    m_lastTrack = std::max(m_lastTrack, track);
    return true;
}

bool ScpWriter::Finish(std::string& error)
{
    std::vector<std::uint8_t> start(kHeaderBytes + kScpTrackEntries * 4, 0);
    for (int track = 0; track < kScpTrackEntries; ++track)
        Little32(&start[kHeaderBytes + 4 * static_cast<std::size_t>(track)], m_trackOffsets[static_cast<std::size_t>(track)]);
    std::uint32_t checksum = m_checksum;
    // Adds the table's bytes, which were zero when Create wrote them; the first 16 header bytes
    // never count.
    for (std::size_t i = kHeaderBytes; i < start.size(); ++i)
        checksum += start[i];
    start[0] = 'S';
    start[1] = 'C';
    start[2] = 'P';
    start[3] = 0x22;  // the format's version 2.2
    start[4] = kDiskTypePc;
    start[5] = static_cast<std::uint8_t>(m_revolutions);
    // With no track added, first and last are both 0.
    start[6] = static_cast<std::uint8_t>(std::max(m_firstTrack, 0));
    start[7] = static_cast<std::uint8_t>(std::max(m_lastTrack, 0));
    start[8] = static_cast<std::uint8_t>(kFlagIndex | kFlag96Tpi | (m_rpm == 360 ? kFlag360Rpm : 0));
    start[9] = 0;                                // 16-bit intervals
    start[10] = m_heads == 2 ? 0 : 1;            // both heads, or the first only
    start[11] = 0;                               // 25 ns a count
    Little32(&start[12], checksum);
    m_file.seekp(0);
    m_file.write(reinterpret_cast<const char*>(start.data()), static_cast<std::streamsize>(start.size()));
    m_file.close();
    // close sets failbit when it fails, so this check also covers the header's write and the final
    // flush.
    if (!m_file)
        return Failed(error);
    return true;
}
