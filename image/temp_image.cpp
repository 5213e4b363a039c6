/*
 * Owns one job's temporary directory: Create makes it, holds it and registers it as unfinished,
 * Keep marks it to stay, and the destructor removes it otherwise. Leftovers of earlier runs are
 * told by the prefix and by the missing kept marker.
 */
#include "image/temp_image.h"

#include "image/unfinished_files.h"
#include "platform/utf8_path.h"

#include <cstdio>
#include <filesystem>

CJobTempDir::~CJobTempDir()
{
    if (m_path.empty() || m_kept)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(Utf8Path(m_path), ignored);
    // Forgotten only after removal, so a forced stop in between still clears it.
    ForgetUnfinished(m_path);
}

bool CJobTempDir::Create(std::string& error)
{
    if (IsCreated())
        return true;
    if (!CreateJobDirectory(m_path, error))
        return false;
    m_hold.Hold(m_path);
    RegisterUnfinished(m_path, UnfinishedKind::Directory);
    return true;
}

void CJobTempDir::Keep()
{
    m_kept = true;
    if (m_path.empty())
        return;
    ForgetUnfinished(m_path);
    if (std::FILE* marker = std::fopen(FilePath(kKeptMarkerName).c_str(), "wb"))
        std::fclose(marker);
}

std::string CJobTempDir::FilePath(const std::string& name) const
{
    return Utf8String(Utf8Path(m_path) / Utf8Path(name));
}

std::vector<std::string> RemoveLeftoverJobDirectories()
{
    std::string place;
    std::string ignored;
    // With LookOnly a missing place means no leftovers, and nothing is made just to look.
    if (!JobDirectoriesPlace(PlaceUse::LookOnly, place, ignored))
        return {};
    return RemoveLeftoverWork(place, [&](const std::string& name) {
        std::error_code error;
        return name.rfind(kJobDirectoryPrefix, 0) == 0 &&
               !std::filesystem::exists(Utf8Path(place) / Utf8Path(name) / kKeptMarkerName, error);
    });
}
