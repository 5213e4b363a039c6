/*
 * Tests MakeSelfExtractor and reading its output back. It builds a runnable program from a stub,
 * one filler byte, the compressed image with its trailer, and the image's offset as four
 * little-endian bytes. LocateEmbeddedImage and ExtractEmbeddedImage read such a program back. The
 * fixture writes the compressed image of a 100000-byte pattern and makes a start directory; each
 * test places a stub or names an installed one, then calls Make. The tests cover the layout for
 * several stub sizes, the search order between the start directory's SFX.exe and the installed
 * stub, failures that must leave earlier files alone, and files that must not pass for
 * self-extracting images.
 */
#include "image/embedded_image.h"
#include "image/self_extractor.h"
#include "tests/support/bzip2_bytes.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
class SelfExtractorTest : public testing::Test {
protected:
    SelfExtractorTest()
    {
        // The start directory must exist before a stub can be written into it; one StubLookup case
        // removes it again.
        std::filesystem::create_directory(startDir);
        WriteWholeFile(compressed, compressedBytes);
    }

    // Writes a patterned stub of the given size where the build looks first, and returns its bytes
    // for comparison.
    std::vector<std::uint8_t> PlaceStub(std::size_t size)
    {
        std::vector<std::uint8_t> stub = VirtualDrive::Pattern(static_cast<long>(size));
        WriteWholeFile(SelfExtractorStubPath(startDir), stub);
        return stub;
    }

    SelfExtractorResult Make(const std::string& output)
    {
        // installed stays empty unless a test sets it, and the noneWithoutInstalled case shows an
        // empty path supplies no stub.
        return MakeSelfExtractor(StubPlaces{startDir, installed}, compressed, output, stubUsed,
                                 failure);
    }

    VirtualDrive dir;
    std::string installed;  // the installed stub's path, when there is one
    // Filled with the path of the stub that was copied; it stays empty when no stub was used.
    std::string stubUsed;
    std::string failure;
    const std::string startDir = dir.PathFor("start");
    const std::string compressed = dir.PathFor("image.cim");
    const std::string output = dir.PathFor("disk.exe");
    const std::vector<std::uint8_t> content = VirtualDrive::Pattern(100000);
    const std::vector<std::uint8_t> compressedBytes = WithCimTrailer(Bzip2Compress(content));
};

class Layout : public SelfExtractorTest, public testing::WithParamInterface<std::size_t> {};

TEST_P(Layout, StubFillerImageAndLittleEndianOffset)
{
    const std::size_t n = GetParam();
    const std::vector<std::uint8_t> stub = PlaceStub(n);
    ASSERT_EQ(Make(output), SelfExtractorResult::Built);
    const std::vector<std::uint8_t> program = ReadWholeFile(output);
    const std::size_t m = compressedBytes.size();
    // Five extra bytes: one filler byte after the stub and four for the offset.
    ASSERT_EQ(program.size(), n + m + 5);
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), program.begin()));
    // With an empty stub there is no last byte to repeat, so the filler is 0.
    EXPECT_EQ(program[n], n == 0 ? 0 : stub[n - 1]) << "the filler repeats the stub's last byte";
    EXPECT_TRUE(std::equal(compressedBytes.begin(), compressedBytes.end(), program.begin() + n + 1));
    // Read back little-endian, lowest byte first; n + 1 points just past the filler, at the
    // image's first byte.
    const std::uint32_t offset = program[n + m + 1] | program[n + m + 2] << 8 |
                                 program[n + m + 3] << 16 | program[n + m + 4] << 24;
    EXPECT_EQ(offset, n + 1);
}

// Sizes 0 and 1 test the filler with no stub byte and with exactly one.
INSTANTIATE_TEST_SUITE_P(StubSizes, Layout, testing::Values(0, 1, 300, 70001),
                         [](const auto& info) { return "stub" + std::to_string(info.param); });

TEST_F(SelfExtractorTest, ProgramCanBeRunByThoseWhoMayReadIt)
{
    PlaceStub(64);
    ASSERT_EQ(Make(output), SelfExtractorResult::Built);
    const auto permissions = std::filesystem::status(output).permissions();
    EXPECT_NE(permissions & std::filesystem::perms::owner_exec, std::filesystem::perms::none);
}

TEST_F(SelfExtractorTest, StubIsLookedForInTheStartDirectory)
{
    EXPECT_EQ(SelfExtractorStubPath("/opt/tools"), "/opt/tools/SFX.exe");
    // The name is joined with a slash and not normalised, so a trailing slash gives a doubled one.
    EXPECT_EQ(SelfExtractorStubPath("/opt/tools/"), "/opt/tools//SFX.exe");
}

TEST_F(SelfExtractorTest, InstalledStubIsFoundFromTheProgramsDirectory)
{
    // An empty program path yields an empty stub path.
    EXPECT_EQ(InstalledStubPath(""), "");
    const std::filesystem::path stub = InstalledStubPath("/opt/mirvel/bin/mirvel-cli");
    EXPECT_EQ(stub.filename(), "SFX.exe");
    // The result must have no . or .. left and must lie under the directory that holds the
    // program's own directory.
    EXPECT_EQ(stub, stub.lexically_normal());
    EXPECT_EQ(stub.string().rfind("/opt/mirvel/", 0), 0u) << stub << " is outside the tree";
}

// Where the stub comes from: the start directory's SFX.exe wins; only when
// it does not exist does the installed one stand in.
struct StubChoice {
    const char* name;
    bool inStartDir;
    // When false, the start directory is deleted, so a missing directory must count as no stub
    // rather than as an error.
    bool startDirExists;
    bool installed;
    // Separate from installed, so a named path with no file and an existing file with no name are
    // both tested.
    bool installedExists;
    const char* used;  // "start", "installed" or "" (none: StubMissing)
};

void PrintTo(const StubChoice& c, std::ostream* os)
{
    *os << c.name;
}

class StubLookup : public SelfExtractorTest, public testing::WithParamInterface<StubChoice> {};

TEST_P(StubLookup, TakesTheStartDirectoryFirst)
{
    const StubChoice& c = GetParam();
    const std::vector<std::uint8_t> startStub = {'s', 't', 'a', 'r', 't'};
    const std::vector<std::uint8_t> installedStub = {'i', 'n', 's', 't', 'a', 'l', 'l', 'e', 'd'};
    const std::string installedPath = dir.PathFor("installed-SFX.exe");
    // The directory is removed before any write, so no case writes a stub into a deleted
    // directory.
    if (!c.startDirExists)
        std::filesystem::remove(startDir);
    if (c.inStartDir)
        WriteWholeFile(SelfExtractorStubPath(startDir), startStub);
    if (c.installedExists)
        WriteWholeFile(installedPath, installedStub);
    if (c.installed)
        installed = installedPath;

    const SelfExtractorResult result = Make(output);
    const std::string used = c.used;
    if (used.empty()) {
        EXPECT_EQ(result, SelfExtractorResult::StubMissing);
        EXPECT_FALSE(FileExists(output));
        EXPECT_EQ(stubUsed, "");
        return;
    }
    ASSERT_EQ(result, SelfExtractorResult::Built);
    // The two stubs differ, so the program's first bytes show which one was copied.
    const std::vector<std::uint8_t>& stub = used == "start" ? startStub : installedStub;
    const std::vector<std::uint8_t> program = ReadWholeFile(output);
    ASSERT_GT(program.size(), stub.size());
    EXPECT_TRUE(std::equal(stub.begin(), stub.end(), program.begin()));
    EXPECT_EQ(stubUsed,
              used == "start" ? SelfExtractorStubPath(startDir) : installedPath);
}

// noneWithoutInstalled writes the installed file but leaves its path unset, proving that an
// unnamed file is not picked up.
INSTANTIATE_TEST_SUITE_P(
    Cases, StubLookup,
    testing::Values(StubChoice{"startDirectoryBeatsInstalled", true, true, true, true, "start"},
                    StubChoice{"startDirectoryWithoutInstalled", true, true, false, false, "start"},
                    StubChoice{"installedWhenStartDirectoryHasNone", false, true, true, true,
                               "installed"},
                    StubChoice{"installedWhenStartDirectoryIsGone", false, false, true, true,
                               "installed"},
                    StubChoice{"noneWhenInstalledIsMissing", false, true, true, false, ""},
                    StubChoice{"noneWithoutInstalled", false, true, false, true, ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(SelfExtractorTest, UnreadableStubInStartDirectoryIsReportedNotReplaced)
{
    // A directory in the stub's place cannot be opened for reading on
    // Windows and cannot be read on POSIX: either way the user's stub is
    // not silently swapped for the installed one.
    std::filesystem::create_directory(SelfExtractorStubPath(startDir));
    const std::string installedPath = dir.PathFor("installed-SFX.exe");
    WriteWholeFile(installedPath, {'i'});
    installed = installedPath;
    // Failed, not StubMissing: an unreadable stub in the start directory is an error of its own.
    EXPECT_EQ(Make(output), SelfExtractorResult::Failed);
    EXPECT_FALSE(FileExists(output));
    EXPECT_EQ(stubUsed, "");
    EXPECT_FALSE(failure.empty());
}

TEST_F(SelfExtractorTest, MissingStubCreatesNothingAndLeavesAnEarlierProgram)
{
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
    WriteWholeFile(output, earlier);
    EXPECT_EQ(Make(output), SelfExtractorResult::StubMissing);
    EXPECT_EQ(ReadWholeFile(output), earlier);
}

TEST_F(SelfExtractorTest, MissingCompressedImageLeavesAnEarlierProgramAsItWas)
{
    PlaceStub(64);
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
    WriteWholeFile(output, earlier);
    std::filesystem::remove(compressed);
    EXPECT_EQ(Make(output), SelfExtractorResult::Failed);
    EXPECT_EQ(ReadWholeFile(output), earlier);
    EXPECT_EQ(failure.rfind("Unable to write the self-extracting image " + output +
                                ": cannot read the compressed image",
                            0),
              0u);
    // image.cim was removed above, and the iterator does not descend into start, so three entries
    // mean that no temporary file was left.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.PathFor("")),
                            std::filesystem::directory_iterator()),
              3)
        << "drive.bin, start and disk.exe only: no working file is left";
}

TEST_F(SelfExtractorTest, ProgramNeverReplacesItsOwnStub)
{
    const std::vector<std::uint8_t> stub = PlaceStub(64);
    // The output path is the stub's own path; the stub keeps its bytes, so the refusal comes
    // before anything is written there.
    EXPECT_EQ(Make(SelfExtractorStubPath(startDir)), SelfExtractorResult::Failed);
    EXPECT_EQ(ReadWholeFile(SelfExtractorStubPath(startDir)), stub);
    EXPECT_NE(failure.find("cannot replace the module"), std::string::npos);
}

TEST_F(SelfExtractorTest, EmbeddedImageIsFoundAndUnpacked)
{
    PlaceStub(5000);
    ASSERT_EQ(Make(output), SelfExtractorResult::Built);
    EmbeddedImage image;
    std::string error;
    ASSERT_TRUE(LocateEmbeddedImage(output, image, error)) << error;
    // 5001 is the 5000-byte stub plus the filler byte; the length covers the compressed bytes with
    // their trailer but not the four offset bytes.
    EXPECT_EQ(image.offset, 5001);
    EXPECT_EQ(image.length, static_cast<std::int32_t>(compressedBytes.size()));

    bool longer = true;
    // longer is preset to true so that the test sees the extraction reset it to false.
    ASSERT_TRUE(ExtractEmbeddedImage(output, image, dir.PathFor("disk.img"), longer, error)) << error;
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.img")), content);
    EXPECT_FALSE(longer);
    // Extracting onto the program itself is refused, and the size check shows that the program is
    // unchanged.
    EXPECT_FALSE(ExtractEmbeddedImage(output, image, output, longer, error)) << "never over itself";
    EXPECT_EQ(ReadWholeFile(output).size(), 5001 + compressedBytes.size() + 4);
}

TEST_F(SelfExtractorTest, DamagedEmbeddedImageLeavesAnEarlierFileAsItWas)
{
    const std::vector<std::uint8_t> earlier = {'o', 'l', 'd'};
    WriteWholeFile(dir.PathFor("disk.img"), earlier);
    PlaceStub(5000);
    ASSERT_EQ(Make(output), SelfExtractorResult::Built);
    std::vector<std::uint8_t> program = ReadWholeFile(output);
    // The damage starts 99 bytes into the embedded stream, which begins at 5001, while the trailer
    // and offset at the end stay intact; the image is still located but fails to decode.
    for (std::size_t i = 5100; i < 5200; ++i)
        program[i] ^= 0x33;
    WriteWholeFile(output, program);
    EmbeddedImage image;
    std::string error;
    ASSERT_TRUE(LocateEmbeddedImage(output, image, error)) << error;
    bool longer = false;
    EXPECT_FALSE(ExtractEmbeddedImage(output, image, dir.PathFor("disk.img"), longer, error));
    // The failed extraction does not replace disk.img, so its earlier bytes remain.
    EXPECT_EQ(ReadWholeFile(dir.PathFor("disk.img")), earlier);
    EXPECT_NE(error.find("is damaged"), std::string::npos) << error;
}

struct NotAnImageCase {
    const char* name;
    std::vector<std::uint8_t> (*make)(const std::vector<std::uint8_t>& program);
};

void PrintTo(const NotAnImageCase& c, std::ostream* os)
{
    *os << c.name;
}

std::vector<std::uint8_t> PlainProgram(const std::vector<std::uint8_t>&)
{
    // A 9000-byte pattern has no trailer or offset that fits the layout.
    return VirtualDrive::Pattern(9000);
}

std::vector<std::uint8_t> TooShort(const std::vector<std::uint8_t>&)
{
    // Four bytes hold only an offset, too few for a stub, a filler byte, an image and a trailer.
    return {1, 0, 0, 0};
}

std::vector<std::uint8_t> OffsetBeyondTheEnd(const std::vector<std::uint8_t>& program)
{
    std::vector<std::uint8_t> bytes = program;
    // Raising the offset's third byte moves it past the end of this file.
    bytes[bytes.size() - 2] = 0x7F;
    return bytes;
}

std::vector<std::uint8_t> NoCimTrailer(const std::vector<std::uint8_t>& program)
{
    std::vector<std::uint8_t> bytes = program;
    // The byte just before the offset is the trailer's last byte, so changing it breaks the
    // trailer check.
    bytes[bytes.size() - 5] = 'X';
    return bytes;
}

std::vector<std::uint8_t> FillerDiffers(const std::vector<std::uint8_t>& program)
{
    std::vector<std::uint8_t> bytes = program;
    // With a 100-byte stub, byte 100 is the filler; flipping it makes it differ from the stub's
    // last byte.
    bytes[100] ^= 0xFF;
    return bytes;
}

class NotAnImage : public SelfExtractorTest, public testing::WithParamInterface<NotAnImageCase> {};

TEST_P(NotAnImage, IsNotTakenForASelfExtractingImage)
{
    PlaceStub(100);
    ASSERT_EQ(Make(output), SelfExtractorResult::Built);
    WriteWholeFile(output, GetParam().make(ReadWholeFile(output)));
    EmbeddedImage image;
    std::string error;
    EXPECT_FALSE(LocateEmbeddedImage(output, image, error));
    // All five cases must give the same message.
    EXPECT_EQ(error, output + " carries no disk image: it is not a self-extracting image.");
}

INSTANTIATE_TEST_SUITE_P(Cases, NotAnImage,
                         testing::Values(NotAnImageCase{"plainProgram", PlainProgram},
                                         NotAnImageCase{"tooShort", TooShort},
                                         NotAnImageCase{"offsetBeyondTheEnd", OffsetBeyondTheEnd},
                                         NotAnImageCase{"noCimTrailer", NoCimTrailer},
                                         NotAnImageCase{"fillerDiffers", FillerDiffers}),
                         [](const auto& info) { return std::string(info.param.name); });
}  // namespace
