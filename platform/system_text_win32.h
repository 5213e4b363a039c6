// The system's own text for a Windows error code.
#pragma once

#include <string>

// FormatMessageA's text for code, without the line break it ends in; empty
// when the system has no text for it.
std::string SystemErrorText(unsigned long code);
