/*
 * Writes a RescueMap to disk as ddrescue mapfile text. MapFileText builds the header, the status
 * line and one block line per run of sectors in the same state. WriteMapFile first resolves the
 * path through links to the file it must replace. It then writes the text to a working file beside
 * that file and pushes it to the medium. Only after that does it rename the working file over the
 * target, so a failure at any step leaves the old map.
 */
#include "rescue/map_file.h"

#include "image/output_file.h"
#include "mirvel/build_info.h"
#include "image/link_target.h"
#include "platform/utf8_path.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <sstream>

namespace {
constexpr long long kSectorBytes = RescueMap::kSectorBytes;

std::string Hex(long long value)
{
    char text[32];
    // The value is padded to at least eight upper-case hex digits, for example 18432 becomes
    // 0x00004800.
    std::snprintf(text, sizeof text, "0x%08llX", value);
    return text;
}

// The file a map at path is written into: through links, and only a
// regular file or none.
bool MapTarget(const std::string& path, std::string& target, std::string& error)
{
    if (!FinalLinkTarget(path, target, error))
        return false;
    std::error_code failure;
    const auto kind = std::filesystem::status(Utf8Path(target), failure);
    // A target that does not exist yet passes this check, so the first write creates it.
    if (std::filesystem::exists(kind) && !std::filesystem::is_regular_file(kind)) {
        error = path + ": " + target + " is not a regular file";
        return false;
    }
    return true;
}
}  // namespace

std::string MapTimeNow()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
#if defined(_WIN32)
    // The Windows function takes its arguments in the opposite order to the POSIX one.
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
    // This is run-length grouping. End advances past every sector in the same state as first, so
    // sectors 0–35 finished followed by the rest untried give just two lines. Multiplying by the
    // long long kSectorBytes keeps the byte values from overflowing int.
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
    std::string target;
    std::string ignored;
    // If link resolution fails, the working file goes beside the path itself. WriteMapFile has
    // already checked the target, so this error is dropped.
    if (!FinalLinkTarget(path, target, ignored))
        target = path;
    return target + ".mirvel-new";
}

bool WriteMapFile(const std::string& path, const RescueMap& map, const MapFileHeader& header,
                  std::string& error)
{
    std::string target;
    if (!MapTarget(path, target, error)) {
        error = "cannot write the map " + error;
        return false;
    }
    const std::string text = MapFileText(map, header);
    const std::string working = MapWorkingPath(target);
    // This removes a working file left over from an earlier failed write, so that the exclusive
    // create can succeed.
    std::remove(working.c_str());
    bool exists = false;
    std::FILE* file = CreateExclusiveFile(working, exists, error);
    if (file == nullptr) {
        error = "cannot write the map " + path + ": " + error;
        return false;
    }
    // The write, the flush and the sync run in order, and the first failure skips the rest.
    const bool written = std::fwrite(text.data(), 1, text.size(), file) == text.size() &&
                         std::fflush(file) == 0 && SyncToMedium(file);
    // The reason is captured before fclose, which could replace the error.
    const std::string reason = written ? std::string() : LastFileErrorText();
    // A partial working file is deleted whether the write or the close failed, and the target is
    // left untouched.
    if (std::fclose(file) != 0 || !written) {
        std::remove(working.c_str());
        error = "cannot write the map " + path + ": " + (reason.empty() ? LastFileErrorText() : reason);
        return false;
    }
    if (!ReplaceByRename(working, target, error)) {
        std::remove(working.c_str());
        error = "cannot put the map " + path + " in place: " + error;
        return false;
    }
    return true;
}
