// Decompresses a byte range of one file into another with libbzip2.
//
// One object serves one run: OpenTarget (or UseTargetStream), OpenSource,
// SetRange, optionally SetOutputLimit, Decompress, Close.  Decompression
// stops at the end of the first bzip2 stream: what follows it (a trailer,
// say) is never looked at.
#pragma once

#include "image/file_range_streams.h"

// Decompress's result when the stream holds more than the output limit: the
// limit's worth has been written, the rest was not.
inline constexpr int kDecompressBeyondLimit = 1;

// The most one bzip2 block can unpack to: 900,000 stored bytes, every five
// of which may stand for a run of 255.
inline constexpr std::int64_t kLargestBzip2BlockOutput = 900000LL / 5 * 255;

class CFileDecompressor : public CFileRangeStreams {
public:
    // Writes at most `bytes` bytes of the stream's content to the target
    // (0: no limit).  Past the limit, decoding goes on with the output
    // thrown away only until the block that holds the last written byte has
    // been checked (kLargestBzip2BlockOutput bytes at most) or the stream
    // ends, so a hostile stream costs neither disk space nor unbounded time.
    void SetOutputLimit(std::int64_t bytes) { m_nOutputLimit = bytes; }

    // Decompresses the stream that starts at the offset into the target.
    // Returns 0 when the stream ended and all its content has been written
    // and flushed; kDecompressBeyondLimit when the content went on past the
    // output limit (the limit's worth is written and flushed); -1 when a
    // stream is missing or nothing lies at the offset; BZ_UNEXPECTED_EOF
    // when the range ends before the stream does; BZ_IO_ERROR when reading
    // the source or writing the target failed (LastStreamFailure tells
    // which); else the library's failing code (BZ_DATA_ERROR_MAGIC for data
    // that is not bzip2).  Both streams stay open.
    int Decompress(CompressionProgress progress, int small);

private:
    // Writes what the library produced, as far as the limit allows.
    void WriteWithinLimit(BzipRun& run);
    bool CheckedPastLimit() const;

    std::int64_t m_nOutputLimit = 0;
    std::int64_t m_nDecoded = 0;
    bool m_bBeyondLimit = false;
};
