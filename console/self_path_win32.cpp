#include "console/self_path.h"

#include <windows.h>

std::string OwnProgramPath(const char* argv0)
{
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    if (length > 0 && length < MAX_PATH)
        return std::string(path, length);
    return argv0 != nullptr ? argv0 : "";
}
