/*
 * Routes a taken-over window's messages to its C++ object through comctl32 subclassing. Attach
 * installs SubclassProc with the object pointer as reference data, and every message then reaches
 * the virtual WindowProc. On WM_NCDESTROY the window's own handling runs first, then the subclass
 * is removed and the handle cleared. ReflectToControl is the dialog's side of this.
 */
#include "win32/controls/subclass.h"

#include <commctrl.h>

namespace {
constexpr UINT_PTR kSubclassId = 0x4D52;  // one subclass of ours per window
}  // namespace

CSubclassedWindow::~CSubclassedWindow()
{
    Detach();
}

bool CSubclassedWindow::Attach(HWND window)
{
    // One object holds one handle, so a second Attach fails until the first window has been
    // destroyed.
    if (window == nullptr || m_hWnd != nullptr)
        return false;
    if (!SetWindowSubclass(window, SubclassProc, kSubclassId, reinterpret_cast<DWORD_PTR>(this)))
        return false;
    m_hWnd = window;
    return true;
}

void CSubclassedWindow::Detach()
{
    if (m_hWnd != nullptr)
        RemoveWindowSubclass(m_hWnd, SubclassProc, kSubclassId);
    m_hWnd = nullptr;
}

LRESULT CSubclassedWindow::DefaultProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    return DefSubclassProc(m_hWnd, message, wParam, lParam);
}

LRESULT CALLBACK CSubclassedWindow::SubclassProc(HWND window, UINT message, WPARAM wParam,
                                                 LPARAM lParam, UINT_PTR, DWORD_PTR self)
{
    auto* object = reinterpret_cast<CSubclassedWindow*>(self);
    if (message == WM_NCDESTROY) {
        const LRESULT result = DefSubclassProc(window, message, wParam, lParam);
        object->Detach();
        return result;
    }
    return object->WindowProc(message, wParam, lParam);
}

bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result)
{
    if (message == WM_DRAWITEM) {
        const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(lParam);
        if (item == nullptr || item->CtlType != ODT_BUTTON || item->hwndItem == nullptr)
            return false;
        result = SendMessageA(item->hwndItem, kReflectBase + message, wParam, lParam);
        return result != 0;
    }
    // lParam is zero for menu and accelerator commands, which have no control to send the message
    // back to.
    if (message == WM_COMMAND && lParam != 0)
        SendMessageA(reinterpret_cast<HWND>(lParam), kReflectBase + message, wParam, lParam);
    return false;
}
