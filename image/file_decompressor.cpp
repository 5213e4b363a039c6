/*
 * Runs one bzip2 decompression over the source range. Each pass refills input, decodes, and writes
 * through WriteWithinLimit, which clips at the output limit but keeps counting every decoded byte.
 * CheckedPastLimit ends the loop once a whole block's worth beyond the limit was decoded, so the
 * block holding the last written byte has been checked.
 */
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
    // The counters are reset on each call, so the limit applies to this run alone.
    m_nDecoded = 0;
    m_bBeyondLimit = false;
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
        // An I/O failure during an otherwise good pass turns into BZ_IO_ERROR and ends the run.
        if (result == BZ_OK && run.ioFailed)
            result = BZ_IO_ERROR;
        if (result != BZ_OK && result != BZ_STREAM_END) {
            FlushTarget(run);
            BZ2_bzDecompressEnd(&run.stream);
            return result;
        }
        run.ReportProgress(progress, size);
        WriteWithinLimit(run);
        if (CheckedPastLimit())
            break;
    }
    FlushTarget(run);
    BZ2_bzDecompressEnd(&run.stream);
    run.ReportProgress(progress, size);
    if (run.ioFailed)
        return BZ_IO_ERROR;
    return m_bBeyondLimit ? kDecompressBeyondLimit : 0;
}

void CFileDecompressor::WriteWithinLimit(BzipRun& run)
{
    std::int64_t count = run.ProducedBytes();
    if (m_nOutputLimit > 0) {
        // With limit 1000, 900 decoded and 300 produced, room is 100: 100 bytes are written,
        // beyond is set, and the count becomes 1200.
        const std::int64_t room = m_nDecoded < m_nOutputLimit ? m_nOutputLimit - m_nDecoded : 0;
        if (count > room) {
            m_bBeyondLimit = true;
            count = room;
        }
    }
    m_nDecoded += run.ProducedBytes();
    WriteOutput(run, static_cast<int>(count));
}

bool CFileDecompressor::CheckedPastLimit() const
{
    // With no limit (0), m_bBeyondLimit is never set, so this stays false and only the stream's
    // end stops the loop.
    return m_bBeyondLimit && m_nDecoded >= m_nOutputLimit + kLargestBzip2BlockOutput;
}
