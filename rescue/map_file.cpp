#include "rescue/map_file.h"

#include "image/output_file.h"
#include "mirvel/build_info.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace {
constexpr long long kSectorBytes = RescueMap::kSectorBytes;

std::string Hex(long long value)
{
    char text[32];
    std::snprintf(text, sizeof text, "0x%08llX", value);
    return text;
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

bool StateOf(const std::string& word, SectorState& state)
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

// A number as ddrescue writes one: decimal, or hexadecimal after 0x.
bool ParseNumber(const std::string& word, long long& value)
{
    if (word.empty() || word[0] == '-' || word[0] == '+')
        return false;
    errno = 0;
    char* end = nullptr;
    value = std::strtoll(word.c_str(), &end, 0);
    return errno == 0 && end != nullptr && *end == '\0';
}

struct Block {
    long long pos;
    long long size;
    SectorState state;
};

bool IsComment(const std::string& line)
{
    const std::size_t first = line.find_first_not_of(" \t\r");
    return first == std::string::npos || line[first] == '#';
}

std::string LineError(const std::string& path, int lineNumber, const std::string& what)
{
    return path + " is not a ddrescue map: line " + std::to_string(lineNumber) + " " + what;
}
}  // namespace

std::string MapTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    localtime_s(&local, &now);
#else
    localtime_r(&now, &local);
#endif
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

std::string MapFileText(const RescueMap& map, const MapFileHeader& header)
{
    std::ostringstream text;
    text << "# Mapfile. Created by Mirvel version " << kMirvelVersion << "\n"
         << "# Command line: " << header.commandLine << "\n"
         << "# Start time:   " << header.startTime << "\n"
         << "# Current time: " << MapTimeNow() << "\n";
    if (map.Phase() == RescuePhase::Finished)
        text << "# Finished\n";
    text << "# current_pos  current_status  current_pass\n"
         << Hex(map.Position() * kSectorBytes) << "     " << static_cast<char>(map.Phase())
         << "               " << map.Pass() << "\n"
         << "#      pos        size  status\n";
    int first = 0;
    while (first < map.Sectors()) {
        int end = first + 1;
        while (end < map.Sectors() && map.State(end) == map.State(first))
            ++end;
        text << Hex(first * kSectorBytes) << "  " << Hex((end - first) * kSectorBytes) << "  "
             << static_cast<char>(map.State(first)) << "\n";
        first = end;
    }
    return text.str();
}

std::string MapWorkingPath(const std::string& path)
{
    return path + ".mirvel-new";
}

bool WriteMapFile(const std::string& path, const RescueMap& map, const MapFileHeader& header,
                  std::string& error)
{
    const std::string text = MapFileText(map, header);
    const std::string working = MapWorkingPath(path);
    std::remove(working.c_str());
    bool exists = false;
    std::FILE* file = CreateExclusiveFile(working, exists, error);
    if (file == nullptr) {
        error = "cannot write the map " + path + ": " + error;
        return false;
    }
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0 && SyncToMedium(file);
    const std::string reason = written ? std::string() : LastFileErrorText();
    if (std::fclose(file) != 0 || !written) {
        std::remove(working.c_str());
        error = "cannot write the map " + path + ": " + (reason.empty() ? LastFileErrorText() : reason);
        return false;
    }
    if (!ReplaceByRename(working, path, error)) {
        std::remove(working.c_str());
        error = "cannot put the map " + path + " in place: " + error;
        return false;
    }
    return true;
}

MapReadResult ReadMapFile(const std::string& path, RescueMap& map, std::string& error)
{
    std::error_code failure;
    if (!std::filesystem::exists(path, failure) && !failure)
        return MapReadResult::Missing;
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read the map " + path + ": " + std::strerror(errno);
        return MapReadResult::Unreadable;
    }
    bool statusSeen = false;
    long long position = 0;
    char phase = '?';
    int pass = 1;
    std::vector<Block> blocks;
    std::string line;
    int lineNumber = 0;
    while (std::getline(file, line)) {
        ++lineNumber;
        if (IsComment(line))
            continue;
        std::istringstream words(line);
        std::string first, second, third, extra;
        words >> first >> second >> third >> extra;
        if (!statusSeen) {
            long long passNumber = 1;
            if (!ParseNumber(first, position) || second.size() != 1 || !extra.empty() ||
                (!third.empty() && (!ParseNumber(third, passNumber) || passNumber < 1 ||
                                    passNumber > 1000000)))
                return error = LineError(path, lineNumber, "is no status line"), MapReadResult::Malformed;
            phase = second[0];
            pass = static_cast<int>(passNumber);
            statusSeen = true;
            continue;
        }
        Block block{};
        if (!ParseNumber(first, block.pos) || !ParseNumber(second, block.size) ||
            !StateOf(third, block.state) || !extra.empty() || block.size <= 0)
            return error = LineError(path, lineNumber, "is no block line"), MapReadResult::Malformed;
        const long long previousEnd = blocks.empty() ? 0 : blocks.back().pos + blocks.back().size;
        if (block.pos < previousEnd || block.size > (1LL << 50))
            return error = LineError(path, lineNumber, "overlaps the block before it or is out of order"),
                   MapReadResult::Malformed;
        if (block.pos > previousEnd)
            blocks.push_back(Block{previousEnd, block.pos - previousEnd, SectorState::NonTried});
        blocks.push_back(block);
    }
    if (file.bad()) {
        error = "cannot read the map " + path + ": " + std::strerror(errno);
        return MapReadResult::Unreadable;
    }
    if (!statusSeen)
        return error = path + " is not a ddrescue map: it has no status line", MapReadResult::Malformed;
    const long long extent = blocks.empty() ? 0 : blocks.back().pos + blocks.back().size;
    if (extent != map.Bytes()) {
        error = "the map " + path + " is of a disk of " + std::to_string(extent) +
                " bytes, not of this disk of " + std::to_string(map.Bytes()) + " bytes";
        return MapReadResult::WrongSize;
    }
    // Every sector starts finished and takes the state of any block that
    // covers a part of it and leaves more to do.
    std::vector<SectorState> states(static_cast<std::size_t>(map.Sectors()), SectorState::Finished);
    for (const Block& block : blocks) {
        const long long firstSector = block.pos / kSectorBytes;
        const long long lastSector = (block.pos + block.size - 1) / kSectorBytes;
        for (long long n = firstSector; n <= lastSector; ++n) {
            const auto index = static_cast<std::size_t>(n);
            if (Work(block.state) > Work(states[index]))
                states[index] = block.state;
        }
    }
    for (std::size_t n = 0; n < states.size(); ++n)
        map.SetState(static_cast<int>(n), states[n]);
    const long long positionSector = position / kSectorBytes;
    map.SetPosition(PhaseOf(phase), pass,
                    positionSector >= 0 && positionSector < map.Sectors()
                        ? static_cast<int>(positionSector)
                        : 0);
    return MapReadResult::Read;
}
