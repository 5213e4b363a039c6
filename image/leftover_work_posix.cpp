#include "image/leftover_work.h"

#include <cerrno>
#include <ctime>
#include <dirent.h>
#include <fcntl.h>
#include <filesystem>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {
// How long an empty entry is taken for one whose maker is about to lock it.
constexpr std::time_t kFreshSeconds = 2;

bool IsEmpty(const std::string& path, const struct stat& info)
{
    if (S_ISREG(info.st_mode))
        return info.st_size == 0;
    std::error_code error;
    return std::filesystem::is_empty(path, error) && !error;
}

bool IsFreshAndEmpty(const std::string& path, const struct stat& info)
{
    return std::time(nullptr) - info.st_mtime < kFreshSeconds && IsEmpty(path, info);
}

// Removes the entry at path when it is ours, left over and unheld; the
// lock is kept while it goes, so a run that looks at the same moment
// leaves it to this one.
bool RemoveWhenLeftOver(const std::string& path)
{
    struct stat info;
    if (lstat(path.c_str(), &info) != 0 || info.st_uid != geteuid() ||
        (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))
        return false;
    const int flags = O_RDONLY | O_NOFOLLOW | O_CLOEXEC | (S_ISDIR(info.st_mode) ? O_DIRECTORY : 0);
    const int handle = open(path.c_str(), flags);
    if (handle < 0)
        return false;
    bool removed = false;
    if (flock(handle, LOCK_EX | LOCK_NB) == 0 && !IsFreshAndEmpty(path, info)) {
        std::error_code error;
        removed = std::filesystem::remove_all(path, error) > 0 && !error;
    }
    close(handle);
    return removed;
}
}  // namespace

void HoldWorkFile(std::FILE* stream)
{
    if (stream != nullptr)
        flock(fileno(stream), LOCK_EX | LOCK_NB);
}

bool CWorkDirectoryHold::Hold(const std::string& path)
{
    Release();
    m_handle = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_handle >= 0 && flock(m_handle, LOCK_EX | LOCK_NB) == 0)
        return true;
    Release();
    return false;
}

void CWorkDirectoryHold::Release()
{
    if (m_handle >= 0)
        close(m_handle);
    m_handle = -1;
}

std::vector<std::string> RemoveLeftoverWork(const std::string& directory,
                                            const std::function<bool(const std::string&)>& isWork)
{
    std::vector<std::string> removed;
    DIR* listing = opendir(directory.c_str());
    if (listing == nullptr)
        return removed;
    std::vector<std::string> candidates;
    while (const dirent* entry = readdir(listing)) {
        const std::string name = entry->d_name;
        if (name != "." && name != ".." && isWork(name))
            candidates.push_back((std::filesystem::path(directory) / name).string());
    }
    closedir(listing);
    for (const std::string& path : candidates)
        if (RemoveWhenLeftOver(path))
            removed.push_back(path);
    return removed;
}
