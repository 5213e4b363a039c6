/*
 * Builds a file: URL for homepage\index.html beside the running program. It is empty when the
 * program's path cannot be read or fills the buffer.
 */
#include "win32/homepage.h"
#include "platform/utf8_path.h"

#include <windows.h>

std::string HomepageUrl()
{
    char program[kUtf8MaxPathBytes] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, kUtf8MaxPathBytes);
    if (length == 0 || length >= kUtf8MaxPathBytes)
        return {};
    std::string folder(program, length);
    folder.erase(folder.find_last_of('\\') + 1);
    std::string url = "file:///" + folder + "homepage\\index.html";
    for (char& c : url)
        if (c == '\\')
            c = '/';
    return url;
}
