// A SuperCard Pro flux image (.scp) read as hostile input: the header, the
// table of tracks and each track's table of revolutions are checked against
// the file's size before anything they point at is read, and a track is
// read one revolution at a time, so memory stays bounded whatever the file
// says.  Offsets and counts are little-endian; flux intervals are 16-bit
// big-endian counts of the sample clock, 0 adding 65536 to the next.
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

// The longest revolution read, in transitions: a revolution of the fastest
// format (1000 kbit/s, 200 ms) has about 130,000.  A longer one is cut
// there; the track is then damaged, not the reader.
inline constexpr std::size_t kMostFluxPerRevolution = 1 << 20;

// Track table entries: the format has room for 168 tracks (84 cylinders,
// two heads), numbered cylinder * 2 + head.
inline constexpr int kScpTrackEntries = 168;

class ScpFile {
public:
    // Opens the file and reads its header and track table.  False, with a
    // reason naming the file, when it is no flux image this reads.
    bool Open(const std::string& path, std::string& error);
    void Close();

    // Revolutions the header says every track holds (1 to 255).
    int Revolutions() const { return m_revolutions; }
    // Heads the header says were read: 0 both, 1 the first only, 2 the
    // second only.
    int HeadsField() const { return m_headsField; }
    // The nanoseconds of one count of the sample clock.
    int TickNs() const { return m_tickNs; }
    // True when the track table has an entry for this track number.
    bool HasTrack(int track) const;
    // The highest track number with an entry; -1 when none.
    int LastTrack() const;
    // The track number of a cylinder and head: cylinder * 2 + head, but for
    // an image of one head whose table fills even and odd numbers alike
    // (as single-sided images were once written), the cylinder alone.
    int TrackNumber(int cylinder, int head) const;
    // Cylinders the table reaches, by the same rule.
    int Cylinders() const;

    // Reads revolution `revolution` of track `track` as intervals between
    // transitions in nanoseconds.  False, with a reason, when the track's
    // header or that revolution does not lie within the file.
    bool ReadRevolution(int track, int revolution, std::vector<std::uint32_t>& fluxNs,
                        std::string& error);

private:
    bool ByCylinderAlone() const;
    bool ReadAt(std::uint64_t offset, void* buffer, std::size_t size);

    std::string m_path;
    std::ifstream m_stream;
    std::uint64_t m_size = 0;
    int m_revolutions = 0;
    int m_headsField = 0;
    int m_tickNs = 25;
    bool m_wideCells = false;  // intervals of 32 bits instead of 16 (width byte 32)
    std::vector<std::uint32_t> m_trackOffsets;  // 0: no entry
    std::vector<std::uint8_t> m_raw;            // the revolution being read
};
