/*
 * Asks Windows for this module's file name; a result that fills the buffer counts as truncated,
 * and argv0 is used instead.
 */
#include "console/self_path.h"
#include "platform/utf8_path.h"

#include <windows.h>

std::string OwnProgramPath(const char* argv0)
{
    char path[kUtf8MaxPathBytes];
    const DWORD length = GetModuleFileNameA(nullptr, path, kUtf8MaxPathBytes);
    if (length > 0 && length < kUtf8MaxPathBytes)
        return std::string(path, length);
    return argv0 != nullptr ? argv0 : "";
}
