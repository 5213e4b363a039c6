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

// GetConsoleOutputCP answers 0 when the program has no console.
ConsoleUtf8Output::ConsoleUtf8Output()
{
    const UINT previous = GetConsoleOutputCP();
    if (previous != 0 && previous != CP_UTF8 && SetConsoleOutputCP(CP_UTF8) != 0)
        m_previousCodePage = previous;
}

ConsoleUtf8Output::~ConsoleUtf8Output()
{
    if (m_previousCodePage != 0)
        SetConsoleOutputCP(m_previousCodePage);
}
