/*
 * Follows symbolic links one at a time to the name a path finally points at, and tells whether two
 * paths name one file. NameTheSameFile asks the file system first. It then falls back on resolving
 * both paths and comparing their absolute, normalised spellings, which also works for files not
 * yet made.
 */
#include "image/link_target.h"
#include "platform/utf8_path.h"

#include <filesystem>

namespace {
namespace fs = std::filesystem;

// The path spelled from the root, without "." and "..", for comparing two
// names of a file that may not exist yet.
fs::path Spelled(const std::string& path)
{
    std::error_code ignored;
    // A failed absolute leaves it empty, and the path is then normalised as given.
    const fs::path absolute = fs::absolute(Utf8Path(path), ignored);
    return (absolute.empty() ? Utf8Path(path) : absolute).lexically_normal();
}
}  // namespace

bool FinalLinkTarget(const std::string& path, std::string& target, std::string& error)
{
    fs::path current = Utf8Path(path);
    // followed runs from 0 to 40, so a chain of 40 links ending in a file resolves, while a 41st
    // link ends the loop with the error below.
    for (int followed = 0; followed <= kMostLinksFollowed; ++followed) {
        std::error_code failure;
        // A status failure, such as a missing path, counts as no link, so a dangling link ends at
        // the name it points to.
        if (!fs::is_symlink(fs::symlink_status(current, failure))) {
            target = Utf8String(current);
            return true;
        }
        const fs::path next = fs::read_symlink(current, failure);
        if (failure) {
            error = path + ": the link " + Utf8String(current) + " cannot be read: " + failure.message();
            return false;
        }
        // A relative target is taken from the link's own folder, not the working directory.
        current = next.is_absolute() ? next : current.parent_path() / next;
    }
    error = path + ": more than " + std::to_string(kMostLinksFollowed) +
            " symbolic links in a row (a loop?)";
    return false;
}

bool NameTheSameFile(const std::string& a, const std::string& b)
{
    std::error_code failure;
    // equivalent fails when either file is missing, which is why the spellings are compared next.
    if (fs::equivalent(Utf8Path(a), Utf8Path(b), failure) && !failure)
        return true;
    std::string targetA, targetB, ignored;
    if (!FinalLinkTarget(a, targetA, ignored) || !FinalLinkTarget(b, targetB, ignored))
        return false;
    return Spelled(targetA) == Spelled(targetB);
}
