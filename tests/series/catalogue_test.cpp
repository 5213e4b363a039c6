// The catalogue of a series: rows written as RFC 4180 CSV and read back,
// and a catalogue from outside read as a hostile file: torn, broken,
// bloated or not ours.
#include "series/catalogue.h"

#include <gtest/gtest.h>

#include <string>

namespace {
// The hash fields have the hex lengths of SHA-256, SHA-1 and MD5 digests. The checks below reject
// a hash field that is not hex of the right length.
CatalogueRow SampleRow()
{
    CatalogueRow row;
    row.name = "disk-0007";
    row.number = 7;
    row.image = "disk-0007.img";
    row.started = "2026-12-18 04:00:00";
    row.finished = "2026-12-18 04:01:00";
    row.drive = "/dev/fd0";
    row.format = "1.44 MB";
    row.label = "GAMES";
    row.sectors = 2880;
    row.sectorsBad = 0;
    row.sha256 = std::string(64, 'a');
    row.sha1 = std::string(40, 'b');
    row.md5 = std::string(32, 'c');
    row.crc32 = "0123abcd";
    return row;
}

CatalogueContents Parsed(const std::string& text)
{
    CatalogueContents contents;
    std::string error;
    // EXPECT rather than ASSERT: a failed parse reports its error, and the caller goes on with
    // empty contents.
    EXPECT_TRUE(ParseCatalogue(text, contents, error)) << error;
    return contents;
}

TEST(Catalogue, RowsComeBackAsWritten)
{
    CatalogueRow quoting = SampleRow();
    // The label holds a comma, quotes and a CRLF, and the drive holds a comma. Both need CSV
    // quoting to come back whole.
    quoting.label = "A, \"B\"\r\nC";
    quoting.drive = "/tmp/drive,1";
    CatalogueRow duplicate = SampleRow();
    duplicate.name = "disk-0008";
    duplicate.number = 8;
    duplicate.duplicateOf = "disk-0007";
    duplicate.sectorsBad = 3;
    const std::string text = CatalogueHeaderLine() + CatalogueRowLine(SampleRow()) +
                             CatalogueRowLine(quoting) + CatalogueRowLine(duplicate);
    const CatalogueContents contents = Parsed(text);
    ASSERT_EQ(contents.rows.size(), 3u);
    EXPECT_EQ(contents.rows[0].name, "disk-0007");
    EXPECT_EQ(contents.rows[0].sha256, SampleRow().sha256);
    EXPECT_EQ(contents.rows[0].crc32, "0123abcd");
    EXPECT_EQ(contents.rows[1].label, quoting.label);
    EXPECT_EQ(contents.rows[1].drive, quoting.drive);
    EXPECT_EQ(contents.rows[2].number, 8);
    EXPECT_EQ(contents.rows[2].sectorsBad, 3);
    EXPECT_EQ(contents.rows[2].duplicateOf, "disk-0007");
    EXPECT_EQ(contents.skippedLines, 0);
    EXPECT_FALSE(contents.tornLastLine);
}

TEST(Catalogue, HeaderNamesTheColumns)
{
    // The header ends in CRLF, as every row written does, and names 16 columns.
    EXPECT_EQ(CatalogueHeaderLine(),
              "name,number,image,started,finished,drive,format,label,sectors,sectors_bad,sha256,sha1,md5,"
              "crc32,duplicate_of,known_as\r\n");
}

// rows is the number of rows read, skipped the lines dropped, and torn whether the text ended
// inside a record.
struct HostileCase {
    const char* name;
    std::string afterHeader;
    std::size_t rows;
    int skipped;
    bool torn;
};

TEST(Catalogue, SkipsWhatIsNoRowOfOurs)
{
    const std::string good = CatalogueRowLine(SampleRow());
    // Assumes CatalogueRowLine ends with CRLF, and swaps it for a bare LF.
    const std::string goodLf = good.substr(0, good.size() - 2) + "\n";
    // Half a row with no line end, as a write cut off partway leaves it.
    const std::string torn = good.substr(0, good.size() / 2);
    std::string badNumber = good;
    // The first ",7," in the row is the number field, right after the name.
    badNumber.replace(badNumber.find(",7,"), 3, ",x7,");
    std::string badHash = good;
    // The hash keeps its 64 characters, but the last one is not hex.
    badHash.replace(badHash.find(std::string(64, 'a')), 64, std::string(63, 'a') + "Z");
    // A torn tail is flagged, not skipped; once a line end follows it, it is a broken line and
    // counts as skipped. A quote never closed swallows the rest of the text as one torn record. A
    // record over kMaxCatalogueRecordBytes, quoted or not, is skipped as one line, and the good
    // row after it is still read. Empty lines count as skipped. In the control-character case,
    // substr(9) drops the 9-character name, so only the name field changes.
    const HostileCase cases[] = {
        {"tornLastLineIgnored", good + torn, 1, 0, true},
        {"tornThenAppendedAfterLineEnd", good + torn + "\r\n" + good, 2, 1, false},
        {"lineFeedOnly", goodLf + goodLf, 2, 0, false},
        {"tooFewFields", "a,b,c\r\n" + good, 1, 1, false},
        {"tooManyFields", good.substr(0, good.size() - 2) + ",extra\r\n" + good, 1, 1, false},
        {"numberNotANumber", badNumber + good, 1, 1, false},
        {"hashNotAHash", badHash + good, 1, 1, false},
        {"quoteNeverClosed", "\"disk-0001," + good, 0, 0, true},
        {"hugeRecordSkipped", std::string(kMaxCatalogueRecordBytes + 10, 'x') + "\n" + good, 1, 1, false},
        {"hugeQuotedRecordSkipped",
         "\"" + std::string(kMaxCatalogueRecordBytes + 10, 'x') + "\n" + good, 1, 1, false},
        {"emptyLines", "\r\n\r\n" + good, 1, 2, false},
        {"controlCharactersKeptAsText", "\x1b]0;x\x07" + good.substr(9), 1, 0, false},
    };
    for (const HostileCase& c : cases) {
        const CatalogueContents contents = Parsed(CatalogueHeaderLine() + c.afterHeader);
        EXPECT_EQ(contents.rows.size(), c.rows) << c.name;
        EXPECT_EQ(contents.skippedLines, c.skipped) << c.name;
        EXPECT_EQ(contents.tornLastLine, c.torn) << c.name;
    }
}

TEST(Catalogue, RefusesAFileThatIsNotOurs)
{
    // A header missing columns, the header with three bytes in front, text without a line end, and
    // NUL bytes. Each must fail on the header.
    const std::string notOurs[] = {
        "name,image\r\n",
        "\xEF\xBB\xBF" + CatalogueHeaderLine(),
        "garbage without a line end",
        std::string("\0\0\0\0", 4),
    };
    for (const std::string& text : notOurs) {
        CatalogueContents contents;
        std::string error;
        EXPECT_FALSE(ParseCatalogue(text, contents, error));
        EXPECT_NE(error.find("not the header"), std::string::npos) << error;
    }
}
}  // namespace
