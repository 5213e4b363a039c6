// The raw image a rescue keeps on disk while it works: sector n at byte
// n * 512, where sectors not (yet) read are zeros.  The rescue holds the
// disk in memory and saves the sectors that changed at each checkpoint,
// pushed to the medium before the map that claims them is written.  Once
// saved, the file is exactly one disk; before, it may be shorter, as GNU
// ddrescue leaves an image it was stopped on before the disk's end.
#pragma once

#include "rescue/rescue_map.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

class RescueImageFile {
public:
    RescueImageFile() = default;
    ~RescueImageFile();
    RescueImageFile(const RescueImageFile&) = delete;
    RescueImageFile& operator=(const RescueImageFile&) = delete;

    // Creates path, which must not exist, as `bytes` zero bytes.  A
    // dangling symbolic link at path stays a link: the file it names is
    // made.  Returns false, with a reason naming the file, when it cannot.
    bool Create(const std::string& path, long long bytes, std::string& error);
    // Opens the existing file at path (links followed) for updating, as
    // the image of a disk of `diskBytes`.  A file shorter than that is
    // made whole, zeros at its end, by the first Save.
    bool Open(const std::string& path, long long diskBytes, std::string& error);
    bool IsOpen() const { return m_file != nullptr; }

    // Makes the file whole, writes the sectors of `image` marked dirty,
    // then pushes the file to the medium.  Returns false, with a reason,
    // when that fails.
    bool Save(const std::vector<std::uint8_t>& image, const std::vector<bool>& dirty,
              std::string& error);

    // Closes the file.  Returns false when that fails.
    bool Close();

private:
    // Writes zeros from the file's end to the disk's.
    bool Extend();

    std::string m_path;
    std::FILE* m_file = nullptr;
    long long m_length = 0;     // the file's, as far as this knows
    long long m_diskBytes = 0;  // the length it must have once saved
};

// Reads the raw image at path that `map` (read from mapPath) describes
// into bytes: the whole disk, whatever the file lacks at its end as zeros.
// A file shorter than the disk is taken when no sector the map calls
// finished lies past its end (GNU ddrescue stopped before the end leaves
// one so).  A longer file, a finished sector past its end, or a path that
// is no regular file is refused, with a reason naming the image and the
// map.
bool ReadImageOfMap(const std::string& path, const RescueMap& map, const std::string& mapPath,
                    std::vector<std::uint8_t>& bytes, std::string& error);

// Reads the whole file at path into bytes when it is exactly `size` bytes
// long.  Returns false, with a reason naming the file, otherwise.
bool ReadFileOfSize(const std::string& path, long long size, std::vector<std::uint8_t>& bytes,
                    std::string& error);
