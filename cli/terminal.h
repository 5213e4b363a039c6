// Whether a stream is an interactive terminal, where progress is redrawn on
// one line.
#pragma once

#include <cstdio>

bool IsTerminal(std::FILE* stream);
