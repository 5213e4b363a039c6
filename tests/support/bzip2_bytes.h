// In-memory bzip2 through libbzip2's one-call interface, independent of the
// file compressor under test: it makes reference streams and checks output.
#pragma once

#include <cstdint>
#include <vector>

// One bzip2 stream of `bytes`, block size 900k.
std::vector<std::uint8_t> Bzip2Compress(const std::vector<std::uint8_t>& bytes);

// The content of the bzip2 stream at the start of `stream`; `expectedSize`
// must be at least the content's size.  Throws when it cannot be unpacked.
std::vector<std::uint8_t> Bzip2Decompress(const std::vector<std::uint8_t>& stream,
                                          std::size_t expectedSize);

// The bytes with the compressed image trailer "CIM" after them.
std::vector<std::uint8_t> WithCimTrailer(std::vector<std::uint8_t> bytes);
