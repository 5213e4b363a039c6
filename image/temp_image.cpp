#include "image/temp_image.h"

#include "image/unfinished_files.h"

#include <filesystem>

CJobTempDir::~CJobTempDir()
{
    if (m_path.empty() || m_kept)
        return;
    std::error_code ignored;
    std::filesystem::remove_all(m_path, ignored);
    ForgetUnfinished(m_path);
}

bool CJobTempDir::Create(std::string& error)
{
    if (IsCreated())
        return true;
    if (!CreateJobDirectory(m_path, error))
        return false;
    RegisterUnfinished(m_path, UnfinishedKind::Directory);
    return true;
}

void CJobTempDir::Keep()
{
    m_kept = true;
    if (!m_path.empty())
        ForgetUnfinished(m_path);
}

std::string CJobTempDir::FilePath(const std::string& name) const
{
    return (std::filesystem::path(m_path) / name).string();
}
