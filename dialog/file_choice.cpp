/*
 * Supports the Browse dialogs by reading an extension from a bar-separated filter of description
 * and pattern pairs, adding it to a bare name, and splitting paths at the last '/' or '\'. It also
 * picks the first existing folder for a dialog to open in. Everything works on strings except
 * IsFolder, which asks the file system.
 */
#include "dialog/file_choice.h"

#include <sys/stat.h>

#include <vector>

namespace {
// A trailing bar leaves an empty last part: "a|b|" gives "a", "b", "".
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

std::string::size_type LastSeparator(const std::string& path)
{
    return path.find_last_of("/\\");
}

bool IsFolder(const std::string& path)
{
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}
}  // namespace

std::string FilterExtension(const std::string& filter, int index)
{
    if (index < 0)
        return {};
    const std::vector<std::string> parts = SplitAtBars(filter);
    // Index 1 of kSaveFilter reads parts[2] "Compressed Image (*.cim)" and parts[3] "*.cim", which
    // gives "cim".
    const std::string::size_type patternAt = 2 * static_cast<std::string::size_type>(index) + 1;
    if (patternAt >= parts.size() || parts[patternAt - 1].empty())
        return {};
    const std::string& pattern = parts[patternAt];
    if (pattern.size() < 3 || pattern.compare(0, 2, "*.") != 0)
        return {};
    const std::string extension = pattern.substr(2);
    // Patterns listing several types ("*.img;*.ima"), a bare "*" or "*.*" give no extension.
    if (extension.find_first_of("*?;. ") != std::string::npos)
        return {};
    return extension;
}

std::string WithExtensionIfBare(const std::string& path, const std::string& extension)
{
    if (path.empty() || extension.empty())
        return path;
    const std::string name = FileNameOf(path);
    // Any dot counts as an extension: "disk" becomes "disk.img", while "disk.v2" stays as it is.
    if (name.empty() || name.find('.') != std::string::npos)
        return path;
    return path + "." + extension;
}

std::string FolderOf(const std::string& path)
{
    const std::string::size_type separator = LastSeparator(path);
    if (separator == std::string::npos)
        return {};
    // The root keeps its separator: "/" and "C:\" name folders, "" and "C:"
    // do not.
    const bool isRoot = separator == 0 || (separator == 2 && path[1] == ':');
    // "C:\img\a.img" gives "C:\img", "C:\a.img" gives "C:\", and "/a" gives "/".
    return path.substr(0, isRoot ? separator + 1 : separator);
}

std::string FileNameOf(const std::string& path)
{
    const std::string::size_type separator = LastSeparator(path);
    return separator == std::string::npos ? path : path.substr(separator + 1);
}

std::string BrowseStartFolder(const std::string& fieldPath, const std::string& lastImageFolder,
                              const std::string& startDirectory)
{
    // The first candidate that is an existing folder wins; an empty candidate never does.
    for (const std::string& candidate : {FolderOf(fieldPath), lastImageFolder, startDirectory})
        if (IsFolder(candidate))
            return candidate;
    return {};
}
