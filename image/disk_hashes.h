// The hashes a disk is known by: CRC32 (zlib's), MD5, SHA-1 and SHA-256 of
// its raw sectors, in sector-number order, never of a container holding
// them.  Archives list MD5 and SHA-1 in older catalogues and SHA-256 now;
// emulator databases list CRC32.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>

// Each hash as lowercase hexadecimal, CRC32 as eight digits.
struct DiskHashes {
    std::string crc32;
    std::string md5;
    std::string sha1;
    std::string sha256;
};

// Computes the four hashes in one pass over the bytes handed to Add.
// Finish may be called once; the hasher is spent after it.
class DiskHasher {
public:
    DiskHasher();
    ~DiskHasher();
    DiskHasher(const DiskHasher&) = delete;
    DiskHasher& operator=(const DiskHasher&) = delete;

    void Add(const std::uint8_t* data, std::size_t length);
    DiskHashes Finish();

private:
    struct State;
    std::unique_ptr<State> m_state;
};

enum class HashFileResult {
    Hashed,      // hashes holds the hashes of the first `length` bytes
    Unreadable,  // the file could not be opened or read
    TooShort,    // the file ends before `length` bytes
};

// Hashes the first `length` bytes of the file at path.  On a failure,
// failure says why, as "PATH: reason".
HashFileResult HashFileBytes(const std::string& path, long long length, DiskHashes& hashes,
                             std::string& failure);
