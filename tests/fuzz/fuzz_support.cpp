/*
 * Gives the fuzzers a per-process scratch directory, writes inputs into it, finds leftovers there,
 * and ends a run on a broken property.
 */
#include "tests/fuzz/fuzz_support.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>

const std::string& ScratchDirectory()
{
    // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the X's, and TMPDIR then
    // points inside the new directory.
    static const std::string directory = [] {
        const char* base = std::getenv("TMPDIR");
        std::string pattern = std::string(base != nullptr && *base != '\0' ? base : "/tmp") +
                              "/mirvel-fuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            PropertyFailed("no scratch directory could be made");
        setenv("TMPDIR", pattern.c_str(), 1);
        return pattern;
    }();
    return directory;
}

std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size)
{
    const std::string path = ScratchDirectory() + "/" + name;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    // An empty input skips fwrite and leaves an empty file; a file that did not open is never
    // passed to fclose.
    if (file == nullptr || (size > 0 && std::fwrite(data, 1, size, file) != size) ||
        std::fclose(file) != 0)
        PropertyFailed("the input could not be written to the scratch directory");
    return path;
}

bool HasFilesBesides(const std::string& name)
{
    namespace fs = std::filesystem;
    const fs::path scratch(ScratchDirectory());
    for (const auto& entry : fs::recursive_directory_iterator(scratch)) {
        const fs::path relative = entry.path().lexically_relative(scratch);
        // The per-user directory of temporary files stays between jobs.
        const bool usersDirectory = entry.is_directory() && relative.parent_path().empty() &&
                                    relative.string().rfind("mirvel-", 0) == 0;
        if (relative != name && !usersDirectory)
            return true;
    }
    return false;
}

void PropertyFailed(const char* what)
{
    std::fprintf(stderr, "PROPERTY FAILED: %s\n", what);
    std::abort();
}
