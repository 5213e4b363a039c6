#include "app/win32/homepage.h"

#include <windows.h>

std::string HomepageUrl()
{
    char program[MAX_PATH] = {};
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    // Zero means the call failed; MAX_PATH means the path was cut short.
    if (length == 0 || length >= MAX_PATH)
        return {};
    std::string folder(program, length);
    folder.erase(folder.find_last_of('\\') + 1);
    std::string url = "file:///" + folder + "homepage\\index.html";
    for (char& c : url)
        if (c == '\\')
            c = '/';
    return url;
}
