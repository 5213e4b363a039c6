#include "console/terminal.h"

#include <io.h>
#include <windows.h>

// Only a console answers GetConsoleMode; the NUL device, which _isatty
// counts as a terminal, and redirections do not.
ProgressOutput ProgressOutputOf(std::FILE* stream)
{
    const HANDLE handle = reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
    DWORD mode = 0;
    if (handle == INVALID_HANDLE_VALUE || GetConsoleMode(handle, &mode) == 0)
        return ProgressOutput::Lines;
    return ProgressOutput::Overwrite;
}
