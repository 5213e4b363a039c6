// The image button on Win32: a push button of a dialog template taken over
// by subclassing and made owner-drawn, painting itself with
// CImageButtonCore (icon or bitmap, caption, flat or 3-D look, hover
// feedback).  The operations inherited from CImageButtonCore keep their
// result codes; this class adds those that need Win32: the tooltip control,
// the hover cursor and the drop menu.
//
// Behaviour in Win32 terms:
//  - hover: WM_MOUSEMOVE over a flat button makes it hot and asks for
//    WM_MOUSELEAVE with TrackMouseEvent; leaving, losing the focus, cancel
//    mode or being disabled ends hover;
//  - WM_LBUTTONDBLCLK counts as a second WM_LBUTTONDOWN, so a double click
//    is two clicks;
//  - being disabled hands the focus to the dialog's next tab item after the
//    button (or to the parent), wherever the focus was;
//  - the dialog's default-button emphasis (BM_SETSTYLE) is recorded while
//    the button stays owner-drawn, and WM_GETDLGCODE answers accordingly;
//  - a click (the reflected BN_CLICKED) takes the focus, then toggles the
//    check state, else drops the menu down, else opens the link with
//    ShellExecuteExA; the dialog's own handler of the click runs after;
//  - the tooltip is a tooltip control (balloon after UseBalloonTips) that
//    sees the button's mouse messages;
//  - over a button with a link, the cursor is the system's hand unless a
//    hover cursor was set.
//
// The dialog that hosts it must pass WM_DRAWITEM and WM_COMMAND through
// ReflectToControl (win32/controls/subclass.h).
#pragma once

#include "controls/image_button_core.h"
#include "win32/controls/subclass.h"

#include <functional>
#include <string>

class CImageButton : public CSubclassedWindow, public CImageButtonCore {
public:
    CImageButton();
    ~CImageButton() override;

    // Takes over the push button: reads its type, makes it owner-drawn.
    bool Attach(HWND button);

    // The cursor shown over the button, a cursor resource of the program; 0
    // for none.  IB_ERR_RESOURCE when it cannot be loaded.
    int SetHoverCursor(unsigned nCursorId, bool bRepaint);

    // Tooltip text (NULL: nothing happens), and whether the tip shows.
    void SetTipText(const char* lpszText, bool bActivate);
    void ActivateTip(bool bActivate);

    // A menu resource whose first submenu drops down below the button when
    // it is clicked; the chosen command goes to hCommandWnd as WM_COMMAND.
    // Id 0 removes the menu.
    int SetDropMenu(unsigned nMenuId, HWND hCommandWnd, bool bRepaint);
    // A message sent to hWnd (wParam: the submenu) just before it opens.
    int SetMenuNotify(HWND hWnd, UINT nMessage, LPARAM lParam);

    // Called when the link could not be opened, with the address and the
    // system's error code; by default nothing is reported.
    void SetUrlFailureHandler(std::function<void(const std::string& url, DWORD error)> handler);

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    void Invalidate() override;
    void TakeFocus() override;
    void ResizeWindow(int cx, int cy) override;
    std::optional<PixelImage> LoadIconResource(unsigned id, int cx, int cy) override;
    std::optional<PixelImage> LoadBitmapResource(unsigned id) override;
    std::optional<PixelImage> CaptureParentPixels() override;
    bool HasDropMenu() const override { return m_hMenu != nullptr; }
    int TrackDropMenu() override;
    void PostMenuCommand(int command) override;
    void OpenUrl(const std::string& url) override;

private:
    LRESULT OnDrawItem(const DRAWITEMSTRUCT& item);
    void OnMouseMoveMessage(WPARAM keys, LPARAM point);
    void OnDisabled();
    void CreateTip();
    bool SetLinkCursor();

    HWND m_tip = nullptr;
    HCURSOR m_hHoverCursor = nullptr;
    HMENU m_hMenu = nullptr;
    HWND m_hMenuTarget = nullptr;
    HWND m_menuNotifyWnd = nullptr;
    UINT m_menuNotifyMessage = 0;
    LPARAM m_menuNotifyParam = 0;
    std::function<void(const std::string&, DWORD)> m_urlFailure;
};
