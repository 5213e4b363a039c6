// Writes a SuperCard Pro flux image track by track: the header and the
// track table go in at the end, once every track's place is known, so a
// whole disk's flux never has to be held at once.  Intervals are written in
// counts of 25 ns, 16 bits each (0 carrying 65536 to the next).
#pragma once

#include <cstdint>
#include <fstream>
#include <string>
#include <vector>

class ScpWriter {
public:
    // Creates (or replaces) the file at `path` for tracks of `revolutions`
    // revolutions each, read with both heads (`heads` 2) or the first only
    // (1), by a drive turning at `rpm`.  False, with a reason, on failure.
    bool Create(const std::string& path, int revolutions, int heads, int rpm, std::string& error);

    // Adds track number `track` (cylinder * 2 + head), one interval list a
    // revolution, starting at the index.  Tracks may come in any order,
    // each once.
    bool AddTrack(int track, const std::vector<std::vector<std::uint32_t>>& revolutions,
                  std::string& error);

    // Writes the header and the track table and closes the file.
    bool Finish(std::string& error);

private:
    bool Put(const void* bytes, std::size_t size);
    bool Failed(std::string& error);

    std::string m_path;
    std::ofstream m_file;
    int m_revolutions = 1;
    int m_heads = 2;
    int m_rpm = 300;
    std::uint32_t m_offset = 0;    // where the next byte goes
    std::uint32_t m_checksum = 0;  // of every byte after the header's 16
    std::vector<std::uint32_t> m_trackOffsets;
    int m_firstTrack = -1;
    int m_lastTrack = -1;
};
