/*
 * Reads a byte range of a source file in buffer-sized pieces into a BzipRun and writes what the
 * compression library produced to a target file. StartRun prepares a run and seeks the source.
 * RefillInput fills the input buffer. WriteProducedOutput or WriteOutput drains the output buffer,
 * and FlushTarget pushes the target's bytes out. Each run starts with a cleared failure report,
 * and RecordFailure keeps the first failure's stream and errno in it, so the report names the
 * stream that failed first.
 */
#include "image/file_range_streams.h"

#include "image/bzip_run.h"

#include <cerrno>
#include <limits>

namespace {
// Shared by both streams and always leaves the pointer null, so Close and the destructor can run
// again without closing a stream twice.
void CloseStream(std::FILE*& stream)
{
    if (stream != nullptr)
        std::fclose(stream);
    stream = nullptr;
}
}  // namespace

CFileRangeStreams::~CFileRangeStreams()
{
    // A lent target stays open here, since CloseTarget only forgets it.
    Close();
}

int CFileRangeStreams::OpenSource(const std::string& path)
{
    // An open source is closed first, so reopening never leaks the earlier stream; on failure
    // m_hSource stays null, which IsReady and MeasureSource test.
    CloseStream(m_hSource);
    m_hSource = std::fopen(path.c_str(), "rb");
    return m_hSource != nullptr ? 1 : 0;
}

int CFileRangeStreams::OpenTarget(const std::string& path)
{
    CloseTarget();
    m_hTarget = std::fopen(path.c_str(), "wb");
    return m_hTarget != nullptr ? 1 : 0;
}

void CFileRangeStreams::UseTargetStream(std::FILE* stream)
{
    CloseTarget();
    m_hTarget = stream;
    // A null stream is not counted as lent, so the target is simply absent.
    m_bTargetLent = stream != nullptr;
}

void CFileRangeStreams::CloseTarget()
{
    // A lent stream is dropped before CloseStream, so it is forgotten but never closed. The flag
    // is cleared either way, so the next target starts out owned.
    if (m_bTargetLent)
        m_hTarget = nullptr;
    m_bTargetLent = false;
    CloseStream(m_hTarget);
}

int CFileRangeStreams::IsReady() const
{
    return m_hSource != nullptr && m_hTarget != nullptr ? 1 : 0;
}

int CFileRangeStreams::MeasureSource()
{
    if (m_hSource == nullptr || std::fseek(m_hSource, 0, SEEK_END) != 0)
        return 0;
    long length = std::ftell(m_hSource);
    // Clamped so the length fits m_nSize: a 3 GiB source measures 2147483647 bytes.
    if (length > std::numeric_limits<std::int32_t>::max())
        length = std::numeric_limits<std::int32_t>::max();
    // With length 100, an offset of 100 returns 0 and m_nSize keeps its old value; an ftell
    // failure (-1) also lands here for any offset of 0 or more.
    if (m_nOffset >= length)
        return 0;
    // A 1000-byte source read from offset 200 gives 800.
    m_nSize = static_cast<std::int32_t>(length - m_nOffset);
    std::rewind(m_hSource);
    return m_nSize;
}

void CFileRangeStreams::SetRange(std::int32_t offset, std::int32_t size)
{
    m_nOffset = offset;
    // MeasureSource reads m_nOffset, which is why the offset is stored first.
    if (size == 0)
        size = MeasureSource();
    m_nSize = size;
    if (m_nSize == 0)
        throw CInvalidSizeError();
}

void CFileRangeStreams::Close()
{
    CloseStream(m_hSource);
    CloseTarget();
}

std::int32_t CFileRangeStreams::MeasureForRun()
{
    // Both streams must be open, else the run gets size 0 before any seek.
    if (IsReady() == 0)
        return 0;
    return MeasureSource();
}

void CFileRangeStreams::StartRun(BzipRun& run, std::int32_t size)
{
    // Value-initialising the descriptor clears the library state an earlier run left before the
    // buffers are pointed at.
    run.stream = bz_stream{};
    run.stream.next_in = run.input;
    run.stream.avail_in = 0;
    run.stream.next_out = run.output;
    run.stream.avail_out = kCompressionBufferSize;
    run.remaining = size;
    m_failure = StreamFailure::None;
    m_nFailureErrno = 0;
    // Measuring may have rewound the source, so the offset is sought here; a failed seek marks the
    // run failed instead of throwing.
    if (std::fseek(m_hSource, m_nOffset, SEEK_SET) != 0)
        RecordFailure(run, StreamFailure::Source);
}

// A short read is taken as it comes: the remaining count has already been
// reduced by the full request, so the run never reads beyond the range.
bool CFileRangeStreams::RefillInput(BzipRun& run)
{
    // Unconsumed input is kept, so nothing new is read until the library has used it.
    if (run.stream.avail_in != 0)
        return true;
    if (run.remaining <= 0)
        return false;
    // Requests are whole buffers until the last piece: with 12000 bytes left, 5120, 5120, then
    // 1760.
    const std::int32_t request =
        run.remaining >= kCompressionBufferSize ? kCompressionBufferSize : run.remaining;
    run.remaining -= request;
    // Cleared so RecordFailure keeps this read's reason and not an earlier one.
    errno = 0;
    const std::size_t got = std::fread(run.input, 1, static_cast<std::size_t>(request), m_hSource);
    // A short count without a stream error is end of file and hands over fewer bytes.
    if (got < static_cast<std::size_t>(request) && std::ferror(m_hSource))
        RecordFailure(run, StreamFailure::Source);
    run.stream.next_in = run.input;
    run.stream.avail_in = static_cast<unsigned>(got);
    // True even after a failed read; the failure shows only in run.ioFailed.
    return true;
}

void CFileRangeStreams::WriteProducedOutput(BzipRun& run)
{
    WriteOutput(run, run.ProducedBytes());
}

void CFileRangeStreams::WriteOutput(BzipRun& run, int count)
{
    errno = 0;
    // Once the run has failed nothing more is written, but the output buffer is still emptied
    // below either way.
    if (count > 0 && !run.ioFailed &&
        std::fwrite(run.output, 1, static_cast<std::size_t>(count), m_hTarget) !=
            static_cast<std::size_t>(count))
        RecordFailure(run, StreamFailure::Target);
    run.stream.next_out = run.output;
    run.stream.avail_out = kCompressionBufferSize;
}

void CFileRangeStreams::FlushTarget(BzipRun& run)
{
    errno = 0;
    // fflush reports write errors that the buffered fwrite calls did not.
    if (std::fflush(m_hTarget) != 0)
        RecordFailure(run, StreamFailure::Target);
}

void CFileRangeStreams::RecordFailure(BzipRun& run, StreamFailure side)
{
    // Only the first failure of a run sets the side and errno; later ones leave them as they were.
    if (!run.ioFailed) {
        m_failure = side;
        m_nFailureErrno = errno;
    }
    run.ioFailed = true;
}
