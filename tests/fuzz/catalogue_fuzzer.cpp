// Any bytes as a series' catalogue found in the folder a batch goes into:
// the catalogue reader, and the volume label of the same bytes taken as a
// disk.  Besides the sanitizers' findings, the properties below end the
// run.

#include "rescue/shown_name.h"
#include "series/catalogue.h"
#include "series/name_pattern.h"
#include "series/volume_label.h"
#include "tests/fuzz/fuzz_support.h"

#include <string>
#include <string_view>
#include <vector>

namespace {
// Every row read is one of ours: a name, a number, a SHA-256.
void CheckRow(const CatalogueRow& row)
{
    if (row.name.empty() || row.number < 0 || row.sectors < 0 || row.sectorsBad < 0)
        PropertyFailed("a row read has no name or a negative count");
    if (row.sha256.size() != 64 || row.sha256.find_first_not_of("0123456789abcdef") != std::string::npos)
        PropertyFailed("a row read has no SHA-256");
}

// What the writer makes of a row read, the reader gives back.
void CheckWrittenBack(const CatalogueRow& row)
{
    CatalogueContents again;
    std::string error;
    if (!ParseCatalogue(CatalogueHeaderLine() + CatalogueRowLine(row), again, error) || again.rows.size() != 1)
        PropertyFailed("a row written back is not read back");
    const CatalogueRow& back = again.rows[0];
    if (back.name != row.name || back.number != row.number || back.label != row.label ||
        back.drive != row.drive || back.sha256 != row.sha256 || back.knownAs != row.knownAs)
        PropertyFailed("a row changed when it was written back");
}

// A label makes a name of the folder: no separator, no control character.
void CheckLabel(const std::vector<std::uint8_t>& disk)
{
    const std::string safe = SafeLabel(VolumeLabelOf(disk));
    if (safe.empty() || safe.size() > kMaxSafeLabelBytes ||
        safe.find_first_not_of("0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz-_") !=
            std::string::npos)
        PropertyFailed("a label made safe holds what a file name may not");
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CatalogueContents contents;
    std::string error;
    if (ParseCatalogue(text, contents, error)) {
        for (const CatalogueRow& row : contents.rows) {
            CheckRow(row);
            CheckWrittenBack(row);
        }
    } else if (error.empty()) {
        PropertyFailed("a refused catalogue has no message");
    }
    const std::string path = WriteScratchFile(kCatalogueFileName, data, size);
    CatalogueContents fromFile;
    if (ReadCatalogue(path, fromFile, error) == CatalogueRead::Read && fromFile.rows.size() != contents.rows.size())
        PropertyFailed("the file read disagrees with its text");
    CheckLabel(std::vector<std::uint8_t>(data, data + size));
    return 0;
}
