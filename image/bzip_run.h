// The state of one Compress or Decompress call: the library's stream
// descriptor and the two buffers.  Private to the compressor pair.
#pragma once

#include "image/file_range_streams.h"

#include <bzlib.h>

struct BzipRun {
    bz_stream stream = {};
    char input[kCompressionBufferSize];
    char output[kCompressionBufferSize];
    std::int32_t remaining = 0;  // bytes of the range not read yet
    bool ioFailed = false;       // a read of the source or a write of the target failed

    int ProducedBytes() const
    {
        return kCompressionBufferSize - static_cast<int>(stream.avail_out);
    }

    void ReportProgress(CompressionProgress progress, std::int32_t size) const
    {
        if (progress != nullptr)
            progress(stream.total_in_lo32, stream.total_out_lo32, size);
    }
};
