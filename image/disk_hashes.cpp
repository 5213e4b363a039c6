/*
 * Feeds every byte handed to Add to four digests at once, zlib's CRC32 and nettle's MD5, SHA-1 and
 * SHA-256, kept in a State hidden behind a unique_ptr. Finish turns them into lowercase hex.
 * HashFileBytes reads the first length bytes of a file in 64 KiB pieces through one DiskHasher. It
 * calls Finish only when all of them arrived and says which failure stopped it otherwise.
 */
#include "image/disk_hashes.h"

#include <nettle/md5.h>
#include <nettle/sha1.h>
#include <nettle/sha2.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <limits>

struct DiskHasher::State {
    // crc32 called with Z_NULL returns zlib's starting value, so the first Add continues from it.
    uLong crc = crc32(0L, Z_NULL, 0);
    md5_ctx md5;
    sha1_ctx sha1;
    sha256_ctx sha256;
};

namespace {
std::string Hex(const std::uint8_t* bytes, std::size_t length)
{
    static const char kDigits[] = "0123456789abcdef";
    std::string text;
    text.reserve(length * 2);
    for (std::size_t i = 0; i < length; ++i) {
        // High nibble first, so a byte 0x3a becomes "3a" and each byte gives exactly two
        // characters.
        text += kDigits[bytes[i] >> 4];
        text += kDigits[bytes[i] & 0x0f];
    }
    return text;
}
}  // namespace

DiskHasher::DiskHasher() : m_state(std::make_unique<State>())
{
    md5_init(&m_state->md5);
    sha1_init(&m_state->sha1);
    sha256_init(&m_state->sha256);
}

DiskHasher::~DiskHasher() = default;

void DiskHasher::Add(const std::uint8_t* data, std::size_t length)
{
    // zlib takes lengths as unsigned int; a disk comes in far smaller pieces,
    // but any length is split to fit.
    constexpr std::size_t kLargestPiece = std::numeric_limits<uInt>::max();
    for (std::size_t done = 0; done < length;) {
        const std::size_t piece = std::min(length - done, kLargestPiece);
        m_state->crc = crc32(m_state->crc, data + done, static_cast<uInt>(piece));
        done += piece;
    }
    // nettle takes a size_t length, so these three need no splitting.
    md5_update(&m_state->md5, length, data);
    sha1_update(&m_state->sha1, length, data);
    sha256_update(&m_state->sha256, length, data);
}

DiskHashes DiskHasher::Finish()
{
    DiskHashes hashes;
    char crcText[9];
    // %08lx pads to eight digits, so 0x1234 becomes "00001234"; the nine-byte buffer holds those
    // digits and the terminator.
    std::snprintf(crcText, sizeof crcText, "%08lx", static_cast<unsigned long>(m_state->crc));
    hashes.crc32 = crcText;
    std::uint8_t md5[MD5_DIGEST_SIZE];
    md5_digest(&m_state->md5, sizeof md5, md5);
    hashes.md5 = Hex(md5, sizeof md5);
    std::uint8_t sha1[SHA1_DIGEST_SIZE];
    sha1_digest(&m_state->sha1, sizeof sha1, sha1);
    hashes.sha1 = Hex(sha1, sizeof sha1);
    std::uint8_t sha256[SHA256_DIGEST_SIZE];
    sha256_digest(&m_state->sha256, sizeof sha256, sha256);
    hashes.sha256 = Hex(sha256, sizeof sha256);
    return hashes;
}

HashFileResult HashFileBytes(const std::string& path, long long length, DiskHashes& hashes,
                             std::string& failure)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        failure = path + ": " + std::strerror(errno);
        return HashFileResult::Unreadable;
    }
    DiskHasher hasher;
    std::uint8_t buffer[64 * 1024];
    long long left = length;
    // A length of zero or less skips the loop and yields the hashes of no bytes.
    while (left > 0) {
        const std::size_t wanted =
            static_cast<std::size_t>(std::min<long long>(left, static_cast<long long>(sizeof buffer)));
        errno = 0;
        const std::size_t got = std::fread(buffer, 1, wanted, file);
        // Bytes of a short read are still added, but on failure the hasher is dropped without
        // Finish, so hashes is left untouched.
        hasher.Add(buffer, got);
        left -= static_cast<long long>(got);
        // ferror tells a read error (Unreadable) from an end of file reached before length bytes
        // (TooShort).
        if (got < wanted) {
            const bool unreadable = std::ferror(file) != 0;
            failure = path + ": " + (unreadable ? std::strerror(errno != 0 ? errno : EIO)
                                                : "the file ends before the disk does");
            std::fclose(file);
            return unreadable ? HashFileResult::Unreadable : HashFileResult::TooShort;
        }
    }
    std::fclose(file);
    hashes = hasher.Finish();
    return HashFileResult::Hashed;
}
