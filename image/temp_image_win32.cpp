// On Windows the temporary directory already belongs to the user.
#include "image/temp_image.h"

#include <windows.h>

bool TemporaryFilePath(const std::string& name, std::string& path, std::string& error)
{
    char directory[MAX_PATH] = {};
    const DWORD length = GetTempPathA(MAX_PATH, directory);
    if (length == 0 || length >= MAX_PATH) {
        error = "The system's temporary directory cannot be found.";
        return false;
    }
    path = std::string(directory) + name;
    return true;
}
