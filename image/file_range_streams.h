// What the file compressor and decompressor share: the byte range of a
// source file that is passed through libbzip2 into a target file, the two
// streams, and the buffer handling of one run.
//
// Invariant: m_hSource and m_hTarget are null or open streams ("rb" and
// "wb"); Close, and the destructor, close them, except a target stream that
// the caller lent with UseTargetStream.
#pragma once

#include <cstdint>
#include <cstdio>
#include <stdexcept>
#include <string>

// Size of each of the two buffers of a run.
inline constexpr int kCompressionBufferSize = 5120;

// Receives the low 32 bits of the bytes consumed and produced so far, and the
// size of the range, after each library call.
using CompressionProgress = void (*)(unsigned totalIn, unsigned totalOut, std::int32_t size);

// Raised by SetRange for an empty range; what() is "Invalid Size".
class CInvalidSizeError : public std::runtime_error {
public:
    CInvalidSizeError() : std::runtime_error("Invalid Size") {}
};

struct BzipRun;

// Which side of a run failed to read or write, for a report that names the
// right file.
enum class StreamFailure { None, Source, Target };

class CFileRangeStreams {
public:
    CFileRangeStreams() = default;
    ~CFileRangeStreams();
    CFileRangeStreams(const CFileRangeStreams&) = delete;
    CFileRangeStreams& operator=(const CFileRangeStreams&) = delete;

    // Closes an open source, then opens path for reading.  Returns 1 when it
    // is open, 0 when not (the source is then null).
    int OpenSource(const std::string& path);

    // Closes an open target, then creates path or empties the existing file.
    // Returns 1 when it is open, 0 when not.
    int OpenTarget(const std::string& path);

    // Writes into a stream the caller owns and keeps open (an output that is
    // put in place once complete, say); Close leaves it open.
    void UseTargetStream(std::FILE* stream);

    // 1 when source and target are both open, else 0.
    int IsReady() const;

    // Sets the range size to the bytes from the offset to the end of the
    // source and returns it, with the source back at its start.  Returns 0,
    // leaving the size alone, when there is no source or no byte at the
    // offset.  Sources beyond 2 GiB are measured as 2 GiB - 1 bytes.
    int MeasureSource();

    // Stores the range; a size of 0 means up to the end of the source.
    // Throws CInvalidSizeError when the range is empty.
    void SetRange(std::int32_t offset, std::int32_t size);

    // Closes the source, then the target, each only if open.
    void Close();

    // After a run that returned BZ_IO_ERROR: which stream failed, and the
    // system's error number for it (0 when the system gave none).
    StreamFailure LastStreamFailure() const { return m_failure; }
    int LastStreamErrno() const { return m_nFailureErrno; }

protected:
    // The size measured for a run, or 0 when the run cannot start (a stream
    // is missing or there is nothing at the offset).
    std::int32_t MeasureForRun();

    // Empties the descriptor, points it at the run's buffers and seeks the
    // source to the offset; `size` bytes remain to be read.
    void StartRun(BzipRun& run, std::int32_t size);

    // When the input buffer is used up, reads the next piece of the range
    // into it.  Returns false when nothing of the range is left to read.
    bool RefillInput(BzipRun& run);

    // Writes the bytes the library has produced to the target and empties
    // the output buffer.
    void WriteProducedOutput(BzipRun& run);

    // Writes the first `count` bytes the library has produced to the target
    // and empties the output buffer.
    void WriteOutput(BzipRun& run, int count);

    // Closes the target if it is the object's own; forgets a lent one.
    void CloseTarget();

    // Marks the run failed because of `side`, keeping errno's reason.
    void RecordFailure(BzipRun& run, StreamFailure side);

    // Pushes the target's buffered bytes to the file.
    void FlushTarget(BzipRun& run);

    std::int32_t m_nOffset = 0;
    std::int32_t m_nSize = 0;
    std::FILE* m_hTarget = nullptr;
    std::FILE* m_hSource = nullptr;
    bool m_bTargetLent = false;
    StreamFailure m_failure = StreamFailure::None;
    int m_nFailureErrno = 0;
};
