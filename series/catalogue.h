// The catalogue of a series: DIR/catalogue.csv, one row per disk whose
// image is safe, in RFC 4180's CSV with a header line, as archives keep a
// media log.  Rows are only ever appended, each whole in one write
// (series/catalogue_file.h), so that a crash leaves at most a torn last
// line, which the reader ignores.
//
// The reader takes the file as hostile: it reads at most kMaxCatalogueBytes,
// a record at most kMaxCatalogueRecordBytes long, and skips the lines that
// are no row of ours (a wrong number of fields, a number or a hash that is
// not one), counting them; a first line that is not the header refuses the
// file, which is then left alone.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

inline constexpr const char* kCatalogueFileName = "catalogue.csv";
inline constexpr std::size_t kMaxCatalogueBytes = 32u << 20;
inline constexpr std::size_t kMaxCatalogueRecordBytes = 64u << 10;

struct CatalogueRow {
    std::string name;      // the disk's name in the series ("disk-0007")
    long long number = 0;  // its number, from which the series goes on
    std::string image;     // the image's file name in the folder
    std::string started;   // when its reading began and ended, local time
    std::string finished;
    std::string drive;
    std::string format;  // "1.44 MB"
    std::string label;   // the volume label as ShownText shows it
    long long sectors = 0;
    long long sectorsBad = 0;  // sectors that could not be read (zeros in the image)
    std::string sha256;        // of the disk's sectors, lowercase hexadecimal
    std::string sha1;
    std::string md5;
    std::string crc32;
    std::string duplicateOf;  // the name of an earlier disk with the same SHA-256
    std::string knownAs;      // what a catalogue of known disks calls it; empty for now
};

// The header line, CRLF-ended.
std::string CatalogueHeaderLine();

// The row as one CRLF-ended line of CSV: a field that holds a comma, a
// quote, a CR or an LF is quoted, quotes doubled.
std::string CatalogueRowLine(const CatalogueRow& row);

struct CatalogueContents {
    std::vector<CatalogueRow> rows;
    int skippedLines = 0;       // records that are no row of ours
    bool tornLastLine = false;  // the text ends inside a record
};

// Parses the whole text of a catalogue.  Returns false, with the reason,
// when its first record is not the header.
bool ParseCatalogue(std::string_view text, CatalogueContents& contents, std::string& error);

enum class CatalogueRead { Missing, Read, Refused };

// Reads the catalogue at path.  Refused, with the reason, for a file that
// cannot be read, is larger than kMaxCatalogueBytes, or whose header is
// not ours.
CatalogueRead ReadCatalogue(const std::string& path, CatalogueContents& contents, std::string& error);
