/*
 * Reads window text with one extra byte for the NUL that GetWindowTextA writes, then trims to the
 * count actually copied, so a failure yields an empty string.
 */
#include "win32/controls/window_text.h"

std::string WindowText(HWND window)
{
    const int length = GetWindowTextLengthA(window);
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    const int copied = GetWindowTextA(window, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(copied > 0 ? copied : 0));
    return text;
}

std::string ItemText(HWND dialog, int controlId)
{
    return WindowText(GetDlgItem(dialog, controlId));
}
