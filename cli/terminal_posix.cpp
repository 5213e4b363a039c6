/*
 * Tells whether a stream's descriptor refers to a terminal, as isatty reports it.
 */
#include "cli/terminal.h"

#include <unistd.h>

bool IsTerminal(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0;
}
