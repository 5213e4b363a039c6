/*
 * Turns a file dialog's answer into a usable path. The filter string is split at its bars into
 * description and pattern pairs, the chosen pair's single extension is taken from its pattern, and
 * a file name with no dot gets that extension appended.
 */
#include "app/file_choice.h"

#include <vector>

namespace {
std::vector<std::string> SplitAtBars(const std::string& text)
{
    std::vector<std::string> parts;
    std::string::size_type start = 0;
    for (;;) {
        const std::string::size_type bar = text.find('|', start);
        if (bar == std::string::npos) {
            parts.push_back(text.substr(start));
            return parts;
        }
        parts.push_back(text.substr(start, bar - start));
        start = bar + 1;
    }
}
}  // namespace

std::string FilterExtension(const std::string& filter, int index)
{
    if (index < 0)
        return {};
    const std::vector<std::string> parts = SplitAtBars(filter);
    // Pair index's pattern sits at 2*index+1. With kSaveFilter and index 1 this is parts[3],
    // "*.cim", giving "cim". An empty description, as in a trailing "||", marks the end of the
    // list.
    const std::string::size_type patternAt = 2 * static_cast<std::string::size_type>(index) + 1;
    if (patternAt >= parts.size() || parts[patternAt - 1].empty())
        return {};
    const std::string& pattern = parts[patternAt];
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
        return {};
    const std::string extension = pattern.substr(2);
    // Wildcards, a list, a second dot or a space mean there is no single extension, so nothing is
    // added.
    if (extension.find_first_of("*?;. ") != std::string::npos)
        return {};
    return extension;
}

std::string WithExtensionIfBare(const std::string& path, const std::string& extension)
{
    if (path.empty() || extension.empty())
        return path;
    // Only the last path segment counts, so a dot in a directory name still leaves the file name
    // bare.
    const std::string::size_type nameStart = path.find_last_of("/\\");
    const std::string name = nameStart == std::string::npos ? path : path.substr(nameStart + 1);
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + extension;
}
