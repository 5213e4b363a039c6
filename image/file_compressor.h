// Compresses a byte range of one file into another with libbzip2.
//
// One object serves one run: OpenTarget, OpenSource, SetRange, Compress,
// Close.  The source is streamed through two 5120-byte buffers; it is never
// loaded whole.
#pragma once

#include "image/file_range_streams.h"

class CFileCompressor : public CFileRangeStreams {
public:
    // Compresses the bytes from the offset to the end of the source (measured
    // afresh, whatever size SetRange stored) into the target as one complete
    // bzip2 stream.  Returns 0 when the whole stream has been written and
    // flushed, -1 when a stream is missing or nothing lies at the offset,
    // -10 when the library cannot start, BZ_IO_ERROR when reading the source
    // or writing the target failed, else the library's last code.  Both
    // streams stay open.
    int Compress(CompressionProgress progress, int blockSize100k, int workFactor);
};
