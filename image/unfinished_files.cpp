/*
 * Process-wide register of paths a job has made but not finished, guarded by one mutex so any
 * thread may add or drop them. RemoveUnfinishedBeforeExit removes them newest first, each only
 * while it still is of its registered kind, and CUnfinishedPath ties one registration to an
 * object's lifetime.
 */
#include "image/unfinished_files.h"
#include "platform/utf8_path.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <utility>
#include <vector>

namespace {
std::mutex g_mutex;
std::vector<std::pair<std::string, UnfinishedKind>> g_paths;

void RemoveOne(const std::string& path, UnfinishedKind kind)
{
    std::error_code error;
    const std::filesystem::file_status status = std::filesystem::symlink_status(Utf8Path(path), error);
    // A File entry that is now a directory, or a Directory entry that is now a file, is left
    // alone.
    if (kind == UnfinishedKind::File && std::filesystem::is_regular_file(status))
        std::filesystem::remove(Utf8Path(path), error);
    else if (kind == UnfinishedKind::Directory && std::filesystem::is_directory(status))
        std::filesystem::remove_all(Utf8Path(path), error);
}
}  // namespace

void RegisterUnfinished(const std::string& path, UnfinishedKind kind)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    g_paths.emplace_back(path, kind);
}

void ForgetUnfinished(const std::string& path)
{
    std::lock_guard<std::mutex> lock(g_mutex);
    // Searching from the back drops the newest entry for a path registered twice: with A, B, A the
    // last A goes, leaving A, B.
    const auto found = std::find_if(g_paths.rbegin(), g_paths.rend(),
                                    [&](const auto& entry) { return entry.first == path; });
    if (found != g_paths.rend())
        g_paths.erase(std::next(found).base());
}

void RemoveUnfinishedBeforeExit()
{
    // Locked for good: the job must not register anything after this.
    g_mutex.lock();
    for (auto entry = g_paths.rbegin(); entry != g_paths.rend(); ++entry)
        RemoveOne(entry->first, entry->second);
    g_paths.clear();
}

void CUnfinishedPath::Register(const std::string& path, UnfinishedKind kind)
{
    // Drops any earlier registration first, so one object holds at most one path.
    Release();
    m_path = path;
    RegisterUnfinished(path, kind);
}

void CUnfinishedPath::Release()
{
    if (m_path.empty())
        return;
    ForgetUnfinished(m_path);
    m_path.clear();
}
