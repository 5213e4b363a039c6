/*
 * Reads the program's path from the /proc/self/exe link, else returns argv0, else an empty string.
 */
#include "console/self_path.h"

#include <limits.h>
#include <unistd.h>

std::string OwnProgramPath(const char* argv0)
{
    char path[PATH_MAX];
    const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
    if (length > 0)
        return std::string(path, static_cast<std::size_t>(length));
    return argv0 != nullptr ? argv0 : "";
}
