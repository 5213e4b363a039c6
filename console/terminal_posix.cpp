/*
 * A terminal stream gets erase-code progress and anything else gets plain lines; UTF-8 output
 * needs no setup here.
 */
#include "console/terminal.h"

#include <unistd.h>

ProgressOutput ProgressOutputOf(std::FILE* stream)
{
    return isatty(fileno(stream)) != 0 ? ProgressOutput::EraseCodes : ProgressOutput::Lines;
}

ConsoleUtf8Output::ConsoleUtf8Output() = default;

ConsoleUtf8Output::~ConsoleUtf8Output() = default;
