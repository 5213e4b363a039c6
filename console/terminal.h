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

// Makes a Windows console show the UTF-8 the program writes (the names of
// files on a disk come as UTF-8): the console's output code page is UTF-8
// while this object lives, and its own comes back afterwards.  Elsewhere a
// terminal takes the bytes as they are, and this does nothing.
class ConsoleUtf8Output {
public:
    ConsoleUtf8Output();
    ~ConsoleUtf8Output();
    ConsoleUtf8Output(const ConsoleUtf8Output&) = delete;
    ConsoleUtf8Output& operator=(const ConsoleUtf8Output&) = delete;

private:
    [[maybe_unused]] unsigned m_previousCodePage = 0;  // Windows only; 0: not changed
};
