// Taking over an existing control window (as a dialog template creates it)
// and the reflection of the notifications its parent receives about it.
//
// A control class derived from CSubclassedWindow gets every message of its
// window through WindowProc once Attach has run; what it does not handle it
// passes to DefaultProc.  A dialog that hosts such controls calls
// ReflectToControl from its own procedure, so that a control also sees the
// WM_DRAWITEM and WM_COMMAND messages sent to the dialog about it, as
// kReflectBase plus the message number.
#pragma once

#include <windows.h>

// Reflected messages arrive as kReflectBase + the original message.
constexpr UINT kReflectBase = WM_APP + 0x1C00;

class CSubclassedWindow {
public:
    CSubclassedWindow() = default;
    virtual ~CSubclassedWindow();
    CSubclassedWindow(const CSubclassedWindow&) = delete;
    CSubclassedWindow& operator=(const CSubclassedWindow&) = delete;

    // Takes over the window; false when it cannot.  The window must outlive
    // the object or be detached by its destruction (WM_NCDESTROY).
    bool Attach(HWND window);
    HWND Handle() const { return m_hWnd; }

protected:
    virtual LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) = 0;
    // The window's own handling of a message.
    LRESULT DefaultProc(UINT message, WPARAM wParam, LPARAM lParam);

    HWND m_hWnd = nullptr;

private:
    void Detach();
    static LRESULT CALLBACK SubclassProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam,
                                         UINT_PTR id, DWORD_PTR self);
};

// Sends WM_DRAWITEM and WM_COMMAND that came from a child window back to that
// child as kReflectBase + message.  Returns true and sets result when the
// message was a WM_DRAWITEM that the child drew; WM_COMMAND always returns
// false, so that the dialog's own handler of the command runs too.
bool ReflectToControl(UINT message, WPARAM wParam, LPARAM lParam, LRESULT& result);
