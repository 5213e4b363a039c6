// The text of a window or of a dialog's control, as the ANSI functions give
// it (UTF-8 where the program's code page is).
#pragma once

#include <windows.h>

#include <string>

// The window's text; empty when it has none or cannot tell.
std::string WindowText(HWND window);

// The text of the dialog's control with that number; empty when there is
// no such control.
std::string ItemText(HWND dialog, int controlId);
