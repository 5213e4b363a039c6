/*
 * Packs a control's mouse message into a MSG stamped with the current message's time and cursor
 * position, and sends it to the tooltip as TTM_RELAYEVENT.
 */
#include "win32/controls/tooltip_relay.h"

#include <commctrl.h>

void RelayToTooltip(HWND tip, HWND owner, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (tip == nullptr)
        return;
    MSG relayed{};
    relayed.hwnd = owner;
    relayed.message = message;
    relayed.wParam = wParam;
    relayed.lParam = lParam;
    relayed.time = static_cast<DWORD>(GetMessageTime());
    const DWORD where = GetMessagePos();
    // The casts to short keep negative coordinates for monitors left of or above the primary one.
    relayed.pt = {static_cast<short>(LOWORD(where)), static_cast<short>(HIWORD(where))};
    SendMessageA(tip, TTM_RELAYEVENT, 0, reinterpret_cast<LPARAM>(&relayed));
}
