#include "image/file_decompressor.h"

#include "image/bzip_run.h"

namespace {
constexpr int kNotReady = -1;
}  // namespace

int CFileDecompressor::Decompress(CompressionProgress progress, int small)
{
    const std::int32_t size = MeasureForRun();
    if (size == 0)
        return kNotReady;
    BzipRun run;
    StartRun(run, size);
    const int started = BZ2_bzDecompressInit(&run.stream, 0, small);
    if (started != BZ_OK)
        return started;

    int result = BZ_OK;
    while (result != BZ_STREAM_END) {
        const bool inputLeft = RefillInput(run);
        result = BZ2_bzDecompress(&run.stream);
        // Without input, a call that produces nothing can never make
        // progress: the range ended before the stream did.
        if (result == BZ_OK && !inputLeft && run.ProducedBytes() == 0)
            result = BZ_UNEXPECTED_EOF;
        if (result == BZ_OK && run.ioFailed)
            result = BZ_IO_ERROR;
        if (result != BZ_OK && result != BZ_STREAM_END) {
            FlushTarget(run);
            BZ2_bzDecompressEnd(&run.stream);
            return result;
        }
        run.ReportProgress(progress, size);
        WriteProducedOutput(run);
    }
    FlushTarget(run);
    BZ2_bzDecompressEnd(&run.stream);
    run.ReportProgress(progress, size);
    return run.ioFailed ? BZ_IO_ERROR : 0;
}
