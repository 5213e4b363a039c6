/*
 * Does no locking on Windows: holding always succeeds, HoldWorkFile and Release do nothing, and no
 * leftover is ever found or removed.
 */
#include "image/leftover_work.h"

void HoldWorkFile(std::FILE*) {}

bool CWorkDirectoryHold::Hold(const std::string&)
{
    return true;
}

void CWorkDirectoryHold::Release() {}

std::vector<std::string> RemoveLeftoverWork(const std::string&,
                                            const std::function<bool(const std::string&)>&)
{
    return {};
}
