/*
 * Tests CFileCompressor and CFileDecompressor, which move bytes between two files through
 * libbzip2. Each run follows one order: open the target and the source, call SetRange, run
 * Compress or Decompress, then Close; the fixture's helpers wrap that order. The compressed output
 * must match libbzip2's one-call output, and round trips of several sizes must give the source
 * back. The tests also check the results for empty ranges, bad settings, non-bzip2, cut or damaged
 * streams and a full target. Decompression must start at a given offset, stop after the first
 * stream and report its progress.
 */
#include "image/file_compressor.h"
#include "image/file_decompressor.h"
#include "tests/support/bzip2_bytes.h"
#include "tests/support/virtual_drive.h"

#include <bzlib.h>
#include <gtest/gtest.h>

namespace {
// Pattern is called with a long here, so the size is cast.
std::vector<std::uint8_t> Bytes(std::size_t size)
{
    return VirtualDrive::Pattern(static_cast<long>(size));
}

class CompressorTest : public testing::Test {
protected:
    // Compresses the file at source into target with the image settings.
    int CompressFile(const std::string& source, const std::string& target)
    {
        CFileCompressor compressor;
        compressor.OpenTarget(target);
        compressor.OpenSource(source);
        // A size of 0 is accepted here because bytes remain after offset 0; the EmptyRange cases
        // show SetRange throwing when none remain.
        compressor.SetRange(0, 0);
        // No progress callback is given; a setting of 9 is what the stream test compares against
        // Bzip2Compress, and 10 makes Compress return -10.
        const int code = compressor.Compress(nullptr, 9, 30);
        compressor.Close();
        return code;
    }

    int DecompressFile(const std::string& source, const std::string& target,
                       std::int32_t offset = 0, CompressionProgress progress = nullptr)
    {
        CFileDecompressor decompressor;
        decompressor.OpenTarget(target);
        decompressor.OpenSource(source);
        decompressor.SetRange(offset, 0);
        const int code = decompressor.Decompress(progress, 0);
        decompressor.Close();
        return code;
    }

    VirtualDrive dir;
    const std::string source = dir.PathFor("source");
    const std::string packed = dir.PathFor("packed");
    const std::string unpacked = dir.PathFor("unpacked");
};

// The parameter is the source's size in bytes.
class CompressorRoundTrip : public CompressorTest, public testing::WithParamInterface<std::size_t> {};

// The stream is the one libbzip2 makes in one call with the same settings,
// byte for byte, and unpacks to the source again.
TEST_P(CompressorRoundTrip, StreamIsTheLibrarysAndUnpacksToTheSource)
{
    const std::vector<std::uint8_t> original = Bytes(GetParam());
    WriteWholeFile(source, original);
    ASSERT_EQ(CompressFile(source, packed), 0);
    EXPECT_EQ(ReadWholeFile(packed), Bzip2Compress(original));
    ASSERT_EQ(DecompressFile(packed, unpacked), 0);
    EXPECT_EQ(ReadWholeFile(unpacked), original);
}

// 5119, 5120 and 5121 test one length and the byte on each side of it; the name lambda turns each
// size into a test name such as bytes5120.
INSTANTIATE_TEST_SUITE_P(Sizes, CompressorRoundTrip,
                         testing::Values(1, 5119, 5120, 5121, 1474560),
                         [](const auto& info) { return "bytes" + std::to_string(info.param); });

// One SetRange call that must throw: the size of source written, whether the compressor opens it,
// and the offset passed.
struct EmptyRangeCase {
    const char* name;
    std::size_t sourceSize;  // 0 with openSource false: no source at all
    bool openSource;
    std::int32_t offset;
};

// Prints only the case name, so that gtest does not dump the struct's raw bytes.
void PrintTo(const EmptyRangeCase& c, std::ostream* os)
{
    *os << c.name;
}

class EmptyRange : public CompressorTest, public testing::WithParamInterface<EmptyRangeCase> {};

TEST_P(EmptyRange, SetRangeRaisesInvalidSize)
{
    // In the noSource case the file is written but never opened, so the compressor has no bytes to
    // count.
    WriteWholeFile(source, Bytes(GetParam().sourceSize));
    CFileCompressor compressor;
    if (GetParam().openSource) {
        // OpenSource gives 1 on success, even for the empty file, and 0 when the file is missing.
        ASSERT_EQ(compressor.OpenSource(source), 1);
    }
    try {
        compressor.SetRange(GetParam().offset, 0);
        // Reaching this line means SetRange returned normally, which counts as a failure.
        FAIL() << "no exception";
    } catch (const CInvalidSizeError& error) {
        EXPECT_STREQ(error.what(), "Invalid Size");
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, EmptyRange,
    testing::Values(EmptyRangeCase{"offsetAtTheEnd", 100, true, 100},
                    EmptyRangeCase{"offsetBeyondTheEnd", 100, true, 250},
                    EmptyRangeCase{"emptySource", 0, true, 0},
                    EmptyRangeCase{"noSource", 100, false, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The size given is 10 for a 20000-byte source, yet the whole source decompresses back, so the
// given size does not limit the run.
TEST_F(CompressorTest, GivenSizeIsStoredButTheRunMeasuresAgain)
{
    const std::vector<std::uint8_t> original = Bytes(20000);
    WriteWholeFile(source, original);
    CFileCompressor compressor;
    compressor.OpenTarget(packed);
    compressor.OpenSource(source);
    compressor.SetRange(0, 10);
    ASSERT_EQ(compressor.Compress(nullptr, 9, 30), 0);
    compressor.Close();
    EXPECT_EQ(Bzip2Decompress(ReadWholeFile(packed), original.size()), original);
}

// With no target, IsReady gives 0 and Compress gives -1. With a missing source, OpenSource gives 0
// and Decompress gives -1. With offset 100 on a 100-byte source, SetRange does not throw because
// its size of 10 is non-zero, unlike the size-0 offsetAtTheEnd case. IsReady then still says 1,
// yet Compress gives -1 because no bytes remain.
TEST_F(CompressorTest, RunsWithoutBothStreamsOrWithoutBytesAreNotReady)
{
    WriteWholeFile(source, Bytes(100));
    CFileCompressor noTarget;
    noTarget.OpenSource(source);
    EXPECT_EQ(noTarget.IsReady(), 0);
    EXPECT_EQ(noTarget.Compress(nullptr, 9, 30), -1);

    CFileDecompressor noSource;
    EXPECT_EQ(noSource.OpenSource(dir.PathFor("missing")), 0);
    noSource.OpenTarget(unpacked);
    EXPECT_EQ(noSource.Decompress(nullptr, 0), -1);

    CFileCompressor offsetPastEnd;
    offsetPastEnd.OpenSource(source);
    offsetPastEnd.OpenTarget(packed);
    offsetPastEnd.SetRange(100, 10);
    EXPECT_EQ(offsetPastEnd.IsReady(), 1);
    EXPECT_EQ(offsetPastEnd.Compress(nullptr, 9, 30), -1);
}

TEST_F(CompressorTest, BadLibrarySettingsCannotStart)
{
    WriteWholeFile(source, Bytes(100));
    CFileCompressor compressor;
    compressor.OpenSource(source);
    compressor.OpenTarget(packed);
    // A setting of 10, where the image settings use 9, makes Compress return -10 instead of 0.
    EXPECT_EQ(compressor.Compress(nullptr, 10, 30), -10);
}

// One malformed source file: a maker for its bytes and the code Decompress must return.
struct BadStreamCase {
    const char* name;
    std::vector<std::uint8_t> (*make)();
    int expected;  // 0 means any non-zero code
};

void PrintTo(const BadStreamCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> NotBzip2()
{
    return Bytes(3000);
}

std::vector<std::uint8_t> CutInTheMiddle()
{
    // Halving a complete stream leaves it without its end, so the decoder runs out of input.
    std::vector<std::uint8_t> stream = Bzip2Compress(Bytes(300000));
    stream.resize(stream.size() / 2);
    return stream;
}

std::vector<std::uint8_t> CutJustBeforeItsEnd()
{
    std::vector<std::uint8_t> stream = Bzip2Compress(Bytes(300000));
    // Dropping just the last byte leaves a stream that is whole except for its final bits, and the
    // decoder must still notice that.
    stream.resize(stream.size() - 1);
    return stream;
}

std::vector<std::uint8_t> DamagedBlock()
{
    std::vector<std::uint8_t> stream = Bzip2Compress(Bytes(300000));
    // The 40 flipped bytes start at offset 100, past the stream's short header, so the damage
    // falls in compressed data and not in the magic.
    for (std::size_t i = 100; i < 140; ++i)
        stream[i] ^= 0x5A;
    return stream;
}

std::vector<std::uint8_t> OnlyTheTrailer()
{
    // The 3-byte trailer alone, with no stream before it, must fail the magic check rather than
    // pass for an empty image.
    return {'C', 'I', 'M'};
}

class BadStream : public CompressorTest, public testing::WithParamInterface<BadStreamCase> {};

// Each case must return rather than hang; expected 0 accepts any non-zero code, because the exact
// libbzip2 error for cut or damaged data is not pinned down here.
TEST_P(BadStream, FailsWithoutHanging)
{
    WriteWholeFile(source, GetParam().make());
    const int code = DecompressFile(source, unpacked);
    if (GetParam().expected != 0) {
        EXPECT_EQ(code, GetParam().expected);
    } else {
        EXPECT_NE(code, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadStream,
    testing::Values(BadStreamCase{"notBzip2", NotBzip2, BZ_DATA_ERROR_MAGIC},
                    BadStreamCase{"onlyTheTrailer", OnlyTheTrailer, BZ_DATA_ERROR_MAGIC},
                    BadStreamCase{"cutInTheMiddle", CutInTheMiddle, 0},
                    BadStreamCase{"cutJustBeforeItsEnd", CutJustBeforeItsEnd, 0},
                    BadStreamCase{"damagedBlock", DamagedBlock, 0}),
    [](const auto& info) { return std::string(info.param.name); });

// The magic check fails before any output, so nothing is written to the target.
TEST_F(CompressorTest, DataThatIsNotBzip2WritesNothing)
{
    WriteWholeFile(source, NotBzip2());
    EXPECT_EQ(DecompressFile(source, unpacked), BZ_DATA_ERROR_MAGIC);
    EXPECT_TRUE(ReadWholeFile(unpacked).empty());
}

// Decompression stops at the end of the first stream: the trailer, and even
// a second stream after it, are never decoded.
TEST_F(CompressorTest, DecompressionStopsAtTheEndOfTheFirstStream)
{
    const std::vector<std::uint8_t> original = Bytes(70000);
    // The first stream is followed by the trailer and then a second complete stream; only the
    // first stream's 70000 bytes may come out.
    std::vector<std::uint8_t> file = WithCimTrailer(Bzip2Compress(original));
    const std::vector<std::uint8_t> second = Bzip2Compress(Bytes(10));
    file.insert(file.end(), second.begin(), second.end());
    WriteWholeFile(source, file);
    ASSERT_EQ(DecompressFile(source, unpacked), 0);
    EXPECT_EQ(ReadWholeFile(unpacked), original);
}

TEST_F(CompressorTest, DecompressionStartsAtTheOffset)
{
    const std::vector<std::uint8_t> original = Bytes(9000);
    std::vector<std::uint8_t> file(777, 0x42);
    const std::vector<std::uint8_t> stream = Bzip2Compress(original);
    file.insert(file.end(), stream.begin(), stream.end());
    WriteWholeFile(source, file);
    // 777 filler bytes come before the stream, so offset 777 makes decompression begin exactly at
    // the stream's magic.
    ASSERT_EQ(DecompressFile(source, unpacked, 777), 0);
    EXPECT_EQ(ReadWholeFile(unpacked), original);
}

struct ProgressCall {
    unsigned in;
    unsigned out;
    std::int32_t size;
};
// A global, because the callback is a plain function pointer with no user data; each test that
// uses it must clear it first.
std::vector<ProgressCall> g_progressCalls;

void RecordProgress(unsigned in, unsigned out, std::int32_t size)
{
    g_progressCalls.push_back({in, out, size});
}

// One extra call at the end repeats the totals, so the last two calls match. in counts stream
// bytes consumed, which stops 3 short of the file at the trailer. size is the whole file's length,
// trailer included. out never falls.
TEST_F(CompressorTest, ProgressFollowsEveryCallAndOnceMoreAtTheEnd)
{
    const std::vector<std::uint8_t> original = Bytes(200000);
    const std::vector<std::uint8_t> stream = WithCimTrailer(Bzip2Compress(original));
    WriteWholeFile(source, stream);
    g_progressCalls.clear();
    ASSERT_EQ(DecompressFile(source, unpacked, 0, RecordProgress), 0);
    ASSERT_GE(g_progressCalls.size(), 3u);
    const ProgressCall last = g_progressCalls.back();
    const ProgressCall beforeLast = g_progressCalls[g_progressCalls.size() - 2];
    EXPECT_EQ(last.in, beforeLast.in) << "the final call repeats the totals";
    EXPECT_EQ(last.out, beforeLast.out);
    EXPECT_EQ(last.in, stream.size() - 3) << "the trailer is never consumed";
    EXPECT_EQ(last.out, original.size());
    EXPECT_EQ(last.size, static_cast<std::int32_t>(stream.size()));
    for (std::size_t i = 1; i < g_progressCalls.size(); ++i)
        EXPECT_GE(g_progressCalls[i].out, g_progressCalls[i - 1].out);
}

TEST_F(CompressorTest, TargetThatCannotTakeTheBytesIsAFailure)
{
    // /dev/full opens but fails every write for lack of space, so both directions must surface
    // BZ_IO_ERROR.
    if (!FileExists("/dev/full"))
        GTEST_SKIP() << "/dev/full is not available";
    WriteWholeFile(source, Bytes(300000));
    EXPECT_EQ(CompressFile(source, "/dev/full"), BZ_IO_ERROR);
    WriteWholeFile(packed, Bzip2Compress(Bytes(300000)));
    EXPECT_EQ(DecompressFile(packed, "/dev/full"), BZ_IO_ERROR);
}
}  // namespace
