/*
 * One-call libbzip2 wrappers that turn a byte vector into a single bzip2 stream and back, plus a
 * helper that appends the three-byte trailer.
 */
#include "tests/support/bzip2_bytes.h"

#include <bzlib.h>

#include <stdexcept>

std::vector<std::uint8_t> Bzip2Compress(const std::vector<std::uint8_t>& bytes)
{
    // The buffer holds the input plus 1% plus 600 bytes, the worst-case size of bzip2 output.
    // length goes in as the capacity and comes back as the stream's real size.
    std::vector<std::uint8_t> stream(bytes.size() + bytes.size() / 100 + 600);
    unsigned int length = static_cast<unsigned int>(stream.size());
    // Block size 9 (900k), verbosity 0, work factor 30.
    if (BZ2_bzBuffToBuffCompress(reinterpret_cast<char*>(stream.data()), &length,
                                 const_cast<char*>(reinterpret_cast<const char*>(bytes.data())),
                                 static_cast<unsigned int>(bytes.size()), 9, 0, 30) != BZ_OK)
        throw std::runtime_error("bzip2 compression failed");
    stream.resize(length);
    return stream;
}

std::vector<std::uint8_t> Bzip2Decompress(const std::vector<std::uint8_t>& stream,
                                          std::size_t expectedSize)
{
    // With one spare byte, content one byte over expectedSize still decodes and shows in the
    // returned size. Anything longer overflows the buffer, the call fails, and it throws.
    std::vector<std::uint8_t> bytes(expectedSize + 1);
    unsigned int length = static_cast<unsigned int>(bytes.size());
    if (BZ2_bzBuffToBuffDecompress(reinterpret_cast<char*>(bytes.data()), &length,
                                   const_cast<char*>(reinterpret_cast<const char*>(stream.data())),
                                   static_cast<unsigned int>(stream.size()), 0, 0) != BZ_OK)
        throw std::runtime_error("bzip2 decompression failed");
    // length now holds the number of bytes actually produced.
    bytes.resize(length);
    return bytes;
}

std::vector<std::uint8_t> WithCimTrailer(std::vector<std::uint8_t> bytes)
{
    bytes.insert(bytes.end(), {'C', 'I', 'M'});
    return bytes;
}
