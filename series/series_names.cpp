/*
 * Hands out numbered names in the series' folder under one mutex. GoOnFrom sets the next number
 * and the known hashes from the catalogue. Claim reserves the first free name with an empty file
 * and moves a disk's files onto it. NoteHash records the first name seen for each SHA-256.
 */
#include "series/series_names.h"

#include "image/output_file.h"
#include "jobs/rescue_job.h"
#include "platform/utf8_path.h"

#include <cstdio>
#include <filesystem>
#include <system_error>

namespace {
// Names tried for one disk before the series gives up: more than any
// folder holds.
constexpr long long kMaxNamesTried = 1000000;
constexpr long long kLargestNumber = 999999999999LL;

bool Exists(const std::string& path)
{
    std::error_code ignored;
    // symlink_status makes a link count as taken, even a dangling one.
    return std::filesystem::exists(std::filesystem::symlink_status(Utf8Path(path), ignored));
}

// Moves from to a name reserved by an empty file there.
bool MoveOnto(const std::string& from, const std::string& to, std::string& error)
{
    return ReplaceByRename(from, to, error);
}

enum class Reservation { Made, Taken, Failed };

Reservation Reserve(const std::string& path, std::string& error)
{
    bool exists = false;
    std::FILE* reserved = CreateExclusiveFile(path, exists, error);
    if (reserved == nullptr) {
        // Only a real failure gets the path in front; a name that is taken is not an error.
        if (!exists)
            error = path + ": " + error;
        return exists ? Reservation::Taken : Reservation::Failed;
    }
    std::fclose(reserved);
    return Reservation::Made;
}
}  // namespace

CSeriesNames::CSeriesNames(std::string folder, NamePattern pattern, std::string extension)
    : m_folder(std::move(folder)), m_pattern(std::move(pattern)), m_extension(std::move(extension))
{
}

void CSeriesNames::GoOnFrom(const CatalogueContents& catalogue)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    for (const CatalogueRow& row : catalogue.rows) {
        // The next number becomes one past the largest in the catalogue; rows at or past
        // kLargestNumber leave it as it is.
        if (row.number >= m_next && row.number < kLargestNumber)
            m_next = row.number + 1;
        m_byHash.emplace(row.sha256, row.name);
    }
}

bool CSeriesNames::Claim(const WorkingFiles& from, const NameFields& fields, ClaimedName& claimed,
                         std::string& error)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const bool hasMap = Exists(RescueMapPathOf(from.image));
    const bool hasWorkingFile = Exists(RescueWorkingPath(from.image));
    NameFields named = fields;
    // m_next moves past taken numbers, so later claims do not try them again; one claim tries at
    // most kMaxNamesTried.
    for (long long tried = 0; tried < kMaxNamesTried && m_next <= kLargestNumber; ++tried, ++m_next) {
        named.number = m_next;
        const std::string name = ExpandNamePattern(m_pattern, named);
        const std::string image = Utf8String(Utf8Path(m_folder) / Utf8Path(name + "." + m_extension));
        // A number whose map or working file is present is skipped even when it has no image, so
        // those files are not overwritten.
        if (Exists(RescueMapPathOf(image)) || Exists(RescueWorkingPath(image)))
            continue;
        const Reservation reservation = Reserve(image, error);
        if (reservation == Reservation::Taken)
            continue;
        if (reservation == Reservation::Failed)
            return false;
        // The return below skips the loop's increment, so the claimed number is passed here.
        ++m_next;
        claimed = ClaimedName{name, named.number, image, hasMap ? RescueMapPathOf(image) : std::string()};
        if (hasWorkingFile && !MoveOnto(RescueWorkingPath(from.image), RescueWorkingPath(image), error))
            return false;
        if (hasMap && !MoveOnto(RescueMapPathOf(from.image), claimed.mapPath, error))
            return false;
        // The rename replaces the empty reservation. With no image to move, the reservation is
        // removed, and only the map or working file takes the name.
        if (Exists(from.image))
            return MoveOnto(from.image, image, error);
        std::error_code ignored;
        std::filesystem::remove(Utf8Path(image), ignored);
        return true;
    }
    error = "no free name is left for the pattern in " + m_folder;
    return false;
}

std::string CSeriesNames::NoteHash(const std::string& sha256, const std::string& name)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    const auto [earlier, added] = m_byHash.emplace(sha256, name);
    // emplace keeps the first name, so a repeated hash returns that name and an unseen hash
    // returns empty.
    return added ? std::string() : earlier->second;
}
