// Tooltips of controls that draw themselves: the mouse messages a control
// receives are handed on to its tooltip window, which decides from them
// when to show and hide its tip.
#pragma once

#include <windows.h>

// Hands `message` of `owner` (with the message's own time and cursor
// position) to the tooltip window `tip`; nothing when tip is null.
void RelayToTooltip(HWND tip, HWND owner, UINT message, WPARAM wParam, LPARAM lParam);
