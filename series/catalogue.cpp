#include "series/catalogue.h"

#include "platform/utf8_path.h"

#include <array>
#include <fstream>
#include <system_error>
#include <filesystem>

namespace {
constexpr std::array<const char*, 16> kColumns = {
    "name",    "number",  "image", "started", "finished", "drive", "format",       "label",
    "sectors", "sectors_bad", "sha256", "sha1", "md5",  "crc32", "duplicate_of", "known_as"};
constexpr const char* kLineEnd = "\r\n";
constexpr int kMaxNumberDigits = 12;

std::string Quoted(const std::string& field)
{
    if (field.find_first_of(",\"\r\n") == std::string::npos)
        return field;
    std::string quoted = "\"";
    for (const char c : field) {
        if (c == '"')
            quoted += '"';
        quoted += c;
    }
    return quoted + "\"";
}

std::string JoinedLine(const std::vector<std::string>& fields)
{
    std::string line;
    for (std::size_t i = 0; i < fields.size(); ++i)
        line += (i > 0 ? "," : "") + Quoted(fields[i]);
    return line + kLineEnd;
}

bool ParseCount(const std::string& text, long long& value)
{
    if (text.empty() || text.size() > kMaxNumberDigits || text.find_first_not_of("0123456789") != std::string::npos)
        return false;
    value = std::stoll(text);
    return true;
}

bool IsHexOfLength(const std::string& text, std::size_t length)
{
    return text.size() == length && text.find_first_not_of("0123456789abcdef") == std::string::npos;
}

// One record of CSV from `at`: its fields, and `at` moved past its line
// end.  False when the text ends inside the record (no line end after it)
// or the record is longer than the bound; `at` then is the end of the text
// or the next line.
enum class RecordEnd { Whole, Torn, TooLong };

RecordEnd NextRecord(std::string_view text, std::size_t& at, std::vector<std::string>& fields)
{
    fields.assign(1, std::string());
    const std::size_t start = at;
    bool quoted = false;
    while (at < text.size()) {
        if (at - start > kMaxCatalogueRecordBytes) {
            const std::size_t next = text.find('\n', at);
            at = next == std::string_view::npos ? text.size() : next + 1;
            return RecordEnd::TooLong;
        }
        const char c = text[at++];
        if (quoted) {
            if (c == '"' && at < text.size() && text[at] == '"') {
                fields.back() += '"';
                ++at;
            } else if (c == '"') {
                quoted = false;
            } else {
                fields.back() += c;
            }
        } else if (c == '"' && fields.back().empty()) {
            quoted = true;
        } else if (c == ',') {
            fields.emplace_back();
        } else if (c == '\n') {
            if (!fields.back().empty() && fields.back().back() == '\r')
                fields.back().pop_back();
            return RecordEnd::Whole;
        } else {
            fields.back() += c;
        }
    }
    return RecordEnd::Torn;
}

bool RowOfFields(std::vector<std::string>& f, CatalogueRow& row)
{
    if (f.size() != kColumns.size())
        return false;
    row = CatalogueRow{};
    row.name = std::move(f[0]);
    row.image = std::move(f[2]);
    row.started = std::move(f[3]);
    row.finished = std::move(f[4]);
    row.drive = std::move(f[5]);
    row.format = std::move(f[6]);
    row.label = std::move(f[7]);
    row.sha256 = std::move(f[10]);
    row.sha1 = std::move(f[11]);
    row.md5 = std::move(f[12]);
    row.crc32 = std::move(f[13]);
    row.duplicateOf = std::move(f[14]);
    row.knownAs = std::move(f[15]);
    return !row.name.empty() && ParseCount(f[1], row.number) && ParseCount(f[8], row.sectors) &&
           ParseCount(f[9], row.sectorsBad) && IsHexOfLength(row.sha256, 64);
}
}  // namespace

std::string CatalogueHeaderLine()
{
    return JoinedLine(std::vector<std::string>(kColumns.begin(), kColumns.end()));
}

std::string CatalogueRowLine(const CatalogueRow& row)
{
    return JoinedLine({row.name, std::to_string(row.number), row.image, row.started, row.finished,
                       row.drive, row.format, row.label, std::to_string(row.sectors),
                       std::to_string(row.sectorsBad), row.sha256, row.sha1, row.md5, row.crc32,
                       row.duplicateOf, row.knownAs});
}

bool ParseCatalogue(std::string_view text, CatalogueContents& contents, std::string& error)
{
    contents = CatalogueContents{};
    std::size_t at = 0;
    std::vector<std::string> fields;
    if (text.empty())
        return true;
    if (NextRecord(text, at, fields) != RecordEnd::Whole ||
        fields != std::vector<std::string>(kColumns.begin(), kColumns.end())) {
        error = "its first line is not the header of a series catalogue";
        return false;
    }
    while (at < text.size()) {
        const RecordEnd end = NextRecord(text, at, fields);
        if (end == RecordEnd::Torn) {
            contents.tornLastLine = true;
            break;
        }
        CatalogueRow row;
        if (end == RecordEnd::TooLong || !RowOfFields(fields, row)) {
            ++contents.skippedLines;
            continue;
        }
        contents.rows.push_back(std::move(row));
    }
    return true;
}

CatalogueRead ReadCatalogue(const std::string& path, CatalogueContents& contents, std::string& error)
{
    contents = CatalogueContents{};
    std::error_code failure;
    const std::filesystem::path file = Utf8Path(path);
    if (!std::filesystem::exists(file, failure))
        return CatalogueRead::Missing;
    if (!std::filesystem::is_regular_file(file, failure)) {
        error = path + " is not a file";
        return CatalogueRead::Refused;
    }
    const auto size = std::filesystem::file_size(file, failure);
    if (failure || size > kMaxCatalogueBytes) {
        error = failure ? path + ": " + failure.message()
                        : path + " is larger than " + std::to_string(kMaxCatalogueBytes >> 20) +
                              " MB, more than any series catalogue";
        return CatalogueRead::Refused;
    }
    std::ifstream stream(file, std::ios::binary);
    std::string text(static_cast<std::size_t>(size), '\0');
    if (!stream.read(text.data(), static_cast<std::streamsize>(text.size()))) {
        error = path + " cannot be read";
        return CatalogueRead::Refused;
    }
    if (!ParseCatalogue(text, contents, error)) {
        error = path + ": " + error;
        return CatalogueRead::Refused;
    }
    return CatalogueRead::Read;
}
