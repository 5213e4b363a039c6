// What kind of output a stream is, which decides how the progress line is
// shown there.
#pragma once

#include <cstdio>

enum class ProgressOutput {
    // A file or a pipe: every new status is a line of its own, and nothing
    // is redrawn.
    Lines,
    // A terminal: the line is redrawn in place with "\r" and the erase code
    // "\033[K".
    EraseCodes,
    // A Windows console: the line is redrawn in place with "\r", and spaces
    // cover what a longer line before it left.  Not every console that
    // accepts the virtual-terminal mode carries out its codes (Wine's shows
    // them), so no code is ever written there.
    Overwrite,
};

ProgressOutput ProgressOutputOf(std::FILE* stream);
