/*
 * Runs one bzip2 compression over the source range. BZ_RUN passes repeat while RefillInput has
 * input, then BZ_FINISH repeats until the stream ends, and each filled output buffer is written.
 * An I/O failure, recorded in run.ioFailed, is reported as BZ_IO_ERROR only after the stream was
 * finished and ended.
 */
#include "image/file_compressor.h"

#include "image/bzip_run.h"

namespace {
constexpr int kCannotStart = -10;
constexpr int kNotReady = -1;
}  // namespace

int CFileCompressor::Compress(CompressionProgress progress, int blockSize100k, int workFactor)
{
    const std::int32_t size = MeasureForRun();
    if (size == 0)
        return kNotReady;
    BzipRun run;
    StartRun(run, size);
    if (BZ2_bzCompressInit(&run.stream, blockSize100k, 0, workFactor) != BZ_OK)
        return kCannotStart;

    // Stops on an I/O failure, on an empty source, or on any code other than BZ_RUN_OK; the
    // finishing loop runs in every case.
    while (!run.ioFailed && RefillInput(run)) {
        const int result = BZ2_bzCompress(&run.stream, BZ_RUN);
        if (result != BZ_RUN_OK)
            break;
        run.ReportProgress(progress, size);
        WriteProducedOutput(run);
    }
    int result;
    do {
        result = BZ2_bzCompress(&run.stream, BZ_FINISH);
        run.ReportProgress(progress, size);
        if (run.ProducedBytes() > 0) {
            WriteProducedOutput(run);
            FlushTarget(run);
        }
    } while (result == BZ_FINISH_OK);
    FlushTarget(run);
    // Reached on every path after a successful init, so the library's state is always released.
    BZ2_bzCompressEnd(&run.stream);

    if (result != BZ_STREAM_END)
        return result;
    return run.ioFailed ? BZ_IO_ERROR : 0;
}
