// The raw image a rescue keeps on disk while it works: a file of exactly
// one disk, sector n at byte n * 512, where sectors not (yet) read are
// zeros.  The rescue holds the disk in memory and saves the sectors that
// changed at each checkpoint, pushed to the medium before the map that
// claims them is written.
#pragma once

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

    // Creates path, which must not exist, as `bytes` zero bytes.  Returns
    // false, with a reason naming the file, when it cannot.
    bool Create(const std::string& path, long long bytes, std::string& error);
    // Opens the existing file at path for updating.
    bool Open(const std::string& path, std::string& error);
    bool IsOpen() const { return m_file != nullptr; }

    // Writes the sectors of `image` marked dirty, then pushes the file to
    // the medium.  Returns false, with a reason, when that fails.
    bool Save(const std::vector<std::uint8_t>& image, const std::vector<bool>& dirty,
              std::string& error);

    // Closes the file.  Returns false when that fails.
    bool Close();

private:
    std::string m_path;
    std::FILE* m_file = nullptr;
};

// Reads the whole file at path into bytes when it is exactly `size` bytes
// long.  Returns false, with a reason naming the file, otherwise.
bool ReadFileOfSize(const std::string& path, long long size, std::vector<std::uint8_t>& bytes,
                    std::string& error);
