// The reading half of map_file.h.  A map comes from anywhere (GNU
// ddrescue, another machine, an attacker), so nothing in it is used before
// it is checked: the file's kind and size before it is read, each line's
// length and bytes before it is split, each number against the largest
// disk before it is added to another, and the number of blocks as they
// come.  Errors name the file and the line, never the line's bytes, which
// may hold anything.

#include "rescue/map_file.h"

#include "disk/disk_format.h"
#include "image/output_file.h"
#include "platform/utf8_path.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

namespace {
namespace fs = std::filesystem;

constexpr long long kSectorBytes = RescueMap::kSectorBytes;
// A number is read exactly up to this value; a larger one is held as one
// more than it, which is past every disk, so that reading it cannot
// overflow and checking it cannot let it through.
constexpr long long kNumberCeiling = 1LL << 62;

long long LargestDiskBytes()
{
    return LargestFormat().geometry.TotalBytes();
}

// How much is left to do for a sector in that state: the higher, the more.
int Work(SectorState state)
{
    switch (state) {
    case SectorState::NonTried:
        return 4;
    case SectorState::NonTrimmed:
        return 3;
    case SectorState::NonScraped:
        return 2;
    case SectorState::Bad:
        return 1;
    case SectorState::Finished:
        break;
    }
    return 0;
}

bool StateOf(std::string_view word, SectorState& state)
{
    if (word.size() != 1)
        return false;
    for (SectorState known : {SectorState::NonTried, SectorState::NonTrimmed,
                              SectorState::NonScraped, SectorState::Bad, SectorState::Finished})
        if (static_cast<char>(known) == word[0]) {
            state = known;
            return true;
        }
    return false;
}

// ddrescue's status line may name phases Mirvel has none of (filling,
// generating); they are taken as copying.
RescuePhase PhaseOf(char status)
{
    for (RescuePhase known : {RescuePhase::Copying, RescuePhase::Trimming, RescuePhase::Scraping,
                              RescuePhase::Retrying, RescuePhase::Finished})
        if (static_cast<char>(known) == status)
            return known;
    return RescuePhase::Copying;
}

int DigitValue(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A number as ddrescue writes and reads one: decimal, hexadecimal after
// 0x, octal after 0; no sign.  A value past kNumberCeiling is held as
// kNumberCeiling + 1.
bool ParseNumber(std::string_view word, long long& value)
{
    int base = 10;
    if (word.size() > 2 && word[0] == '0' && (word[1] == 'x' || word[1] == 'X')) {
        base = 16;
        word.remove_prefix(2);
    } else if (word.size() > 1 && word[0] == '0') {
        base = 8;
        word.remove_prefix(1);
    }
    if (word.empty())
        return false;
    value = 0;
    for (char c : word) {
        const int digit = DigitValue(c);
        if (digit < 0 || digit >= base)
            return false;
        value = value > kNumberCeiling / base ? kNumberCeiling + 1 : value * base + digit;
        if (value > kNumberCeiling)
            value = kNumberCeiling + 1;
    }
    return true;
}

bool IsBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r';
}

bool IsComment(std::string_view line)
{
    for (char c : line)
        if (!IsBlank(c))
            return c == '#';
    return true;
}

bool HasControlCharacter(std::string_view line)
{
    for (char c : line) {
        const auto byte = static_cast<unsigned char>(c);
        if ((byte < 0x20 && !IsBlank(c)) || byte == 0x7F)
            return true;
    }
    return false;
}

// The words of a status or block line: up to three, and whether more follow.
struct Words {
    std::string_view word[3];
    int count = 0;
    bool more = false;
};

Words SplitWords(std::string_view line)
{
    Words words;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && IsBlank(line[at]))
            ++at;
        const std::size_t start = at;
        while (at < line.size() && !IsBlank(line[at]))
            ++at;
        if (at == start)
            break;
        if (words.count == 3) {
            words.more = true;
            break;
        }
        words.word[words.count++] = line.substr(start, at - start);
    }
    return words;
}

// Reads the text of a map, line by line, into a MapContent.
class MapTextReader {
public:
    MapTextReader(const std::string& path, std::string& error) : m_path(path), m_error(error) {}

    MapReadResult Read(std::string_view text, MapContent& content)
    {
        std::size_t start = 0;
        while (start < text.size()) {
            std::size_t end = text.find('\n', start);
            if (end == std::string_view::npos)
                end = text.size();
            ++m_lineNumber;
            const MapReadResult result = ReadLine(text.substr(start, end - start));
            if (result != MapReadResult::Read)
                return result;
            start = end + 1;
        }
        if (!m_statusSeen) {
            m_error = m_path + " is not a ddrescue map: it has no status line";
            return MapReadResult::Malformed;
        }
        content = std::move(m_content);
        return MapReadResult::Read;
    }

private:
    MapReadResult ReadLine(std::string_view line)
    {
        if (line.find('\0') != std::string_view::npos)
            return Malformed("holds a NUL byte: the file is no text");
        if (IsComment(line))
            return MapReadResult::Read;
        if (line.size() > static_cast<std::size_t>(kLongestMapLine))
            return Malformed("is longer than " + std::to_string(kLongestMapLine) + " characters");
        if (HasControlCharacter(line))
            return Malformed("holds a control character");
        const Words words = SplitWords(line);
        if (!m_statusSeen)
            return ReadStatusLine(words);
        return ReadBlockLine(words);
    }

    MapReadResult ReadStatusLine(const Words& words)
    {
        long long position = 0;
        long long pass = 1;
        if (words.count < 2 || words.more || !ParseNumber(words.word[0], position) ||
            words.word[1].size() != 1 ||
            (words.count == 3 && (!ParseNumber(words.word[2], pass) || pass < 1 || pass > 1000000)))
            return Malformed("is no status line");
        m_content.position = position;
        m_content.phase = words.word[1][0];
        m_content.pass = static_cast<int>(pass);
        m_statusSeen = true;
        return MapReadResult::Read;
    }

    MapReadResult ReadBlockLine(const Words& words)
    {
        MapBlock block{};
        if (words.count != 3 || words.more || !ParseNumber(words.word[0], block.pos) ||
            !ParseNumber(words.word[1], block.size) || !StateOf(words.word[2], block.state) ||
            block.size == 0)
            return Malformed("is no block line");
        const long long largest = LargestDiskBytes();
        if (block.pos > largest || block.size > largest - block.pos) {
            m_error = "the map " + m_path + " describes a disk of no format Mirvel knows: line " +
                      std::to_string(m_lineNumber) + " reaches past the end of the largest, " +
                      ByteCountText(largest);
            return MapReadResult::WrongSize;
        }
        const long long previousEnd = m_content.Extent();
        if (block.pos < previousEnd)
            return Malformed("overlaps the block before it or is out of order");
        const std::size_t added = block.pos > previousEnd ? 2 : 1;
        if (m_content.blocks.size() + added > static_cast<std::size_t>(kMostMapBlocks))
            return Malformed("is one block too many: no map of a floppy disk has more than " +
                             std::to_string(kMostMapBlocks));
        if (block.pos > previousEnd)
            m_content.blocks.push_back(MapBlock{previousEnd, block.pos - previousEnd, SectorState::NonTried});
        m_content.blocks.push_back(block);
        return MapReadResult::Read;
    }

    MapReadResult Malformed(const std::string& what)
    {
        m_error = m_path + " is not a ddrescue map: line " + std::to_string(m_lineNumber) + " " + what;
        return MapReadResult::Malformed;
    }

    const std::string& m_path;
    std::string& m_error;
    MapContent m_content;
    bool m_statusSeen = false;
    int m_lineNumber = 0;
};

std::string KindText(const fs::file_status& status)
{
    switch (status.type()) {
    case fs::file_type::directory:
        return "a directory";
    case fs::file_type::fifo:
        return "a named pipe";
    case fs::file_type::character:
        return "a character device";
    case fs::file_type::block:
        return "a block device";
    case fs::file_type::socket:
        return "a socket";
    default:
        break;
    }
    return "a special file";
}

// Reads the whole file at path into text, refusing it once it proves
// longer than any map (a file can grow after its size was asked).
MapReadResult ReadBoundedText(const std::string& path, std::string& text, std::string& error)
{
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read the map " + path + ": " + std::strerror(errno);
        return MapReadResult::Unreadable;
    }
    char buffer[65536];
    std::size_t got = 0;
    while (text.size() <= static_cast<std::size_t>(kLargestMapFileBytes) &&
           (got = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        text.append(buffer, got);
    const bool failed = std::ferror(file) != 0;
    const std::string reason = failed ? LastFileErrorText() : std::string();
    std::fclose(file);
    if (failed) {
        error = "cannot read the map " + path + ": " + reason;
        return MapReadResult::Unreadable;
    }
    if (text.size() > static_cast<std::size_t>(kLargestMapFileBytes)) {
        error = "the map " + path + " is longer than any map of a floppy disk (" +
                ByteCountText(kLargestMapFileBytes) + " at most)";
        return MapReadResult::Unsuitable;
    }
    return MapReadResult::Read;
}

// Whether the file at path is one to read as a map: a regular file, links
// followed, of a size a map can have.
MapReadResult CheckMapFileKind(const std::string& path, std::string& error)
{
    std::error_code failure;
    const fs::file_status status = fs::status(Utf8Path(path), failure);
    if (status.type() == fs::file_type::not_found)
        return MapReadResult::Missing;
    if (failure) {
        error = "cannot read the map " + path + ": " + failure.message();
        return MapReadResult::Unreadable;
    }
    if (!fs::is_regular_file(status)) {
        error = "the map " + path + " is " + KindText(status) + ", not a regular file";
        return MapReadResult::Unsuitable;
    }
    const std::uintmax_t size = fs::file_size(Utf8Path(path), failure);
    if (failure) {
        error = "cannot read the map " + path + ": " + failure.message();
        return MapReadResult::Unreadable;
    }
    if (size > static_cast<std::uintmax_t>(kLargestMapFileBytes)) {
        error = "the map " + path + " is " + ByteCountText(static_cast<long long>(size)) +
                " long, longer than any map of a floppy disk (" + ByteCountText(kLargestMapFileBytes) +
                " at most)";
        return MapReadResult::Unsuitable;
    }
    return MapReadResult::Read;
}
}  // namespace

MapReadResult ReadMapContent(const std::string& path, MapContent& content, std::string& error)
{
    MapReadResult result = CheckMapFileKind(path, error);
    if (result != MapReadResult::Read)
        return result;
    std::string text;
    result = ReadBoundedText(path, text, error);
    if (result != MapReadResult::Read)
        return result;
    return MapTextReader(path, error).Read(text, content);
}

MapReadResult LayMapContent(const MapContent& content, const std::string& path, RescueMap& map,
                            std::string& error)
{
    if (content.Extent() != map.Bytes()) {
        error = "the map " + path + " is of a disk of " + std::to_string(content.Extent()) +
                " bytes, not of this disk of " + std::to_string(map.Bytes()) + " bytes";
        return MapReadResult::WrongSize;
    }
    // Every sector starts finished and takes the state of any block that
    // covers a part of it and leaves more to do.  The blocks end within the
    // disk, so every sector they touch is one of the map's.
    std::vector<SectorState> states(static_cast<std::size_t>(map.Sectors()), SectorState::Finished);
    for (const MapBlock& block : content.blocks) {
        const long long firstSector = block.pos / kSectorBytes;
        const long long lastSector = (block.pos + block.size - 1) / kSectorBytes;
        for (long long n = firstSector; n <= lastSector; ++n) {
            SectorState& state = states[static_cast<std::size_t>(n)];
            if (Work(block.state) > Work(state))
                state = block.state;
        }
    }
    for (std::size_t n = 0; n < states.size(); ++n)
        map.SetState(static_cast<int>(n), states[n]);
    const bool positionOnDisk = content.position >= 0 && content.position < map.Bytes();
    map.SetPosition(PhaseOf(content.phase), content.pass,
                    positionOnDisk ? static_cast<int>(content.position / kSectorBytes) : 0);
    return MapReadResult::Read;
}

MapReadResult ReadMapFile(const std::string& path, RescueMap& map, std::string& error)
{
    MapContent content;
    const MapReadResult result = ReadMapContent(path, content, error);
    if (result != MapReadResult::Read)
        return result;
    return LayMapContent(content, path, map, error);
}
