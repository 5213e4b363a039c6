/*
 * Splits a file name at its last dot and sets the job's compressed and self-extracting flags from
 * what follows. The match is case-sensitive, so "CIM" sets neither flag.
 */
#include "jobs/save_kind.h"

std::string FileExtension(const std::string& path)
{
    const std::size_t nameStart = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    // A dot before the last separator is in a directory name, so "a.d/disk" has no extension.
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return {};
    return path.substr(dot + 1);
}

std::string PathWithoutExtension(const std::string& path)
{
    const std::size_t nameStart = path.find_last_of("/\\");
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || (nameStart != std::string::npos && dot < nameStart))
        return path;
    return path.substr(0, dot);
}

void ApplySaveExtensionRule(CJobContext& context, const std::string& savePath)
{
    const std::string extension = FileExtension(savePath);
    // An "exe" counts as compressed as well, so it sets both flags.
    context.m_bCompressed = extension == "cim" || extension == "exe" ? 1 : 0;
    context.m_bSelfExtract = extension == "exe" ? 1 : 0;
}
