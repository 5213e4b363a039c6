// Decompresses a byte range of one file into another with libbzip2.
//
// One object serves one run: OpenTarget, OpenSource, SetRange, Decompress,
// Close.  Decompression stops at the end of the first bzip2 stream: what
// follows it (a trailer, say) is never looked at.
#pragma once

#include "image/file_range_streams.h"

class CFileDecompressor : public CFileRangeStreams {
public:
    // Decompresses the stream that starts at the offset into the target.
    // Returns 0 when the stream ended and all its content has been written
    // and flushed; -1 when a stream is missing or nothing lies at the
    // offset; BZ_UNEXPECTED_EOF when the range ends before the stream does;
    // BZ_IO_ERROR when reading the source or writing the target failed;
    // else the library's failing code (BZ_DATA_ERROR_MAGIC for data that is
    // not bzip2).  Both streams stay open.
    int Decompress(CompressionProgress progress, int small);
};
