// The dialog's look: the template in pixels, styles and place on the screen,
// the names assistive technology reads, the focus drawn on the image buttons.
#include "dialog_driver.h"

#include <oleacc.h>

#include <cstdlib>

namespace {
void CheckTemplate(Session& session, HWND unitDialog)
{
    HWND child = GetWindow(session.Dialog(), GW_CHILD);
    for (const ExpectedControl& want : kTemplate) {
        if (child == nullptr) {
            Fail("the dialog has fewer controls than its template");
            return;
        }
        const int id = GetDlgCtrlID(child) & 0xFFFF;
        char className[64] = {};
        GetClassNameA(child, className, sizeof className);
        if (id != want.id || lstrcmpiA(className, want.className) != 0)
            Fail("control %d (%s) where the template has %d (%s)", id, className, want.id, want.className);
        DWORD style = static_cast<DWORD>(GetWindowLongA(child, GWL_STYLE));
        if ((GetWindowLongA(child, GWL_EXSTYLE) & WS_EX_CLIENTEDGE) != 0)
            style |= WS_BORDER;
        if ((style & want.styles) != want.styles)
            Fail("control %d has style %08lx, lacking %08lx", want.id, style, want.styles);
        if (want.text != nullptr && TextOf(child) != want.text)
            Fail("control %d reads \"%s\", wanted \"%s\"", want.id, TextOf(child).c_str(), want.text);
        RECT got{};
        GetWindowRect(child, &got);
        MapWindowPoints(nullptr, session.Dialog(), reinterpret_cast<POINT*>(&got), 2);
        RECT expected = MapUnits(unitDialog, want.x, want.y, want.width, want.height);
        if (want.iconSized)
            expected = {expected.left, expected.top, expected.left + GetSystemMetrics(SM_CXICON),
                        expected.top + GetSystemMetrics(SM_CYICON)};
        if (want.fontHeight)
            expected.bottom = got.bottom;
        if (!EqualRect(&got, &expected))
            Fail("control %d lies at (%ld,%ld)-(%ld,%ld), the template maps to (%ld,%ld)-(%ld,%ld)",
                 want.id, got.left, got.top, got.right, got.bottom, expected.left, expected.top,
                 expected.right, expected.bottom);
        child = GetWindow(child, GW_HWNDNEXT);
    }
    if (child != nullptr)
        Fail("the dialog has more controls than its template");

    RECT client{};
    GetClientRect(session.Dialog(), &client);
    const RECT expected = MapUnits(unitDialog, 0, 0, 320, 186);
    if (client.right != expected.right || client.bottom != expected.bottom)
        Fail("the client area is %ldx%ld, the template maps to %ldx%ld", client.right, client.bottom,
             expected.right, expected.bottom);
    const LONG style = GetWindowLongA(session.Dialog(), GWL_STYLE);
    if ((style & (WS_MINIMIZEBOX | WS_MAXIMIZEBOX)) != 0 || (style & WS_SYSMENU) == 0)
        Fail("the dialog's style %08lx has a minimise or maximise box or no system menu", style);
    if ((GetWindowLongA(session.Dialog(), GWL_EXSTYLE) & WS_EX_APPWINDOW) == 0)
        Fail("the dialog lacks WS_EX_APPWINDOW");
    if ((GetWindowLongA(session.Item(kProgress), GWL_EXSTYLE) & WS_EX_STATICEDGE) == 0)
        Fail("the progress bar lacks its static edge");
}

// The name assistive technology reads for a control, through the system's
// accessibility interface: a button's caption, a field's label (the static
// text right before it in template order).
std::string AccessibleName(HWND control)
{
    IAccessible* accessible = nullptr;
    if (FAILED(AccessibleObjectFromWindow(control, static_cast<DWORD>(OBJID_CLIENT), IID_IAccessible,
                                          reinterpret_cast<void**>(&accessible))))
        return "<no accessible object>";
    VARIANT self;
    VariantInit(&self);
    self.vt = VT_I4;
    self.lVal = CHILDID_SELF;
    BSTR name = nullptr;
    std::string result;
    if (accessible->get_accName(self, &name) == S_OK && name != nullptr) {
        char text[512] = {};
        WideCharToMultiByte(CP_ACP, 0, name, -1, text, sizeof text - 1, nullptr, nullptr);
        result = text;
    }
    SysFreeString(name);
    accessible->Release();
    return result;
}

// The static text right before a control in template order, the label that
// names it for assistive technology; empty when the control before it is
// no static text.
std::string LabelBefore(HWND control)
{
    HWND previous = GetWindow(control, GW_HWNDPREV);
    char className[64] = {};
    if (previous == nullptr || !GetClassNameA(previous, className, sizeof className) ||
        lstrcmpiA(className, "Static") != 0)
        return {};
    return TextOf(previous);
}

// The fields, the progress bar and the drive list are named by the labels
// right before them in template order, the place the system's accessibility
// interface reads a field's name from.  Through that interface the edits
// are checked as well; Wine names a drop-down list by its current item and
// a progress bar by nothing, so those two are checked by their labels'
// place alone (name nullptr).
void CheckAccessibleNames(Session& session)
{
    struct Named {
        int id;
        const char* label;
        const char* name;
    };
    const Named named[] = {
        {kSavePath, "Save Image as:", "Save Image as:"},
        {kOpenPath, "Open Image File:", "Open Image File:"},
        {kProgress, "Progress", nullptr},
        {kDriveChooser, "Dri&ve:", nullptr},
    };
    CoInitialize(nullptr);
    for (const Named& want : named) {
        const std::string label = LabelBefore(session.Item(want.id));
        if (label != want.label)
            Fail("control %d follows the label \"%s\", wanted \"%s\"", want.id, label.c_str(), want.label);
        if (want.name == nullptr)
            continue;
        const std::string name = AccessibleName(session.Item(want.id));
        if (name != "<no accessible object>" && name != want.name)
            Fail("control %d is named \"%s\" for assistive technology, wanted \"%s\"", want.id, name.c_str(),
                 want.name);
    }
    CoUninitialize();
}

INT_PTR CALLBACK PassiveDialogProc(HWND, UINT, WPARAM, LPARAM)
{
    return FALSE;
}

// The share of pixels along a line (x0,y)-(x1,y) or (x,y0)-(x,y1) of the
// window that differ between two looks, read from the screen.
std::vector<COLORREF> LinePixels(HWND window, int x0, int y0, int x1, int y1)
{
    std::vector<COLORREF> pixels;
    for (int x = x0, y = y0; x <= x1 && y <= y1; x += (x1 > x0), y += (y1 > y0)) {
        pixels.push_back(ScreenPixel(window, x, y));
        if (x0 == x1 && y0 == y1)
            break;
    }
    return pixels;
}

double ChangedShare(const std::vector<COLORREF>& a, const std::vector<COLORREF>& b)
{
    int changed = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i)
        changed += a[i] != b[i] ? 1 : 0;
    return a.empty() ? 0.0 : static_cast<double>(changed) / static_cast<double>(a.size());
}

}  // namespace

int Idle(const std::string& program)
{
    HWND unitDialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(901), nullptr,
                                         PassiveDialogProc, 0);
    return WithDialog(program, [&](Session& session) {
        session.ExpectTitle("Mirvel");
        if (unitDialog == nullptr)
            Fail("cannot create the dialog that maps dialog units");
        else
            CheckTemplate(session, unitDialog);
        CheckAccessibleNames(session);
        session.ExpectFocus(kBrowseSave, "at the start");
        RECT work{};
        SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
        RECT window{};
        GetWindowRect(session.Dialog(), &window);
        if (std::abs((window.left + window.right) - (work.left + work.right)) > 2 ||
            std::abs((window.top + window.bottom) - (work.top + work.bottom)) > 2)
            Fail("the dialog at (%ld,%ld)-(%ld,%ld) is not centred on the work area (%ld,%ld)-(%ld,%ld)",
                 window.left, window.top, window.right, window.bottom, work.left, work.top, work.right,
                 work.bottom);
        if (IsWindowVisible(session.Item(kCompressed)))
            Fail("the Compressed check box is visible");
        if (Ask(session.Item(kCompressed), BM_GETCHECK) != BST_UNCHECKED)
            Fail("the Compressed check box is checked at the start");
        session.ExpectIdle("at the start");

        // Start and Write without a path only say so.
        for (int button : {kStart, kWrite}) {
            session.Press(button);
            session.ExpectBox("Error", "Please Select a path first!");
            session.ExpectIdle("after an empty path");
        }
        session.CloseWithDone();
        return 0;
    });
}

// Start, Write and Homepage show a dotted rectangle inside their edge while
// the keyboard is on them.
int FocusDrawn(const std::string& program)
{
    return WithDialog(program, [&](Session& session) {
        for (int id : {kStart, kWrite, kHomepage}) {
            HWND button = session.Item(id);
            if (!TabTo(session, id)) {
                Fail("Tab never reached control %d", id);
                continue;
            }
            Sleep(500);
            RECT r{};
            GetClientRect(button, &r);
            const int inset = 3;
            const int right = r.right - inset - 1;
            const int bottom = r.bottom - inset - 1;
            const std::vector<COLORREF> lines[] = {
                LinePixels(button, inset, inset, right, inset), LinePixels(button, inset, bottom, right, bottom),
                LinePixels(button, inset, inset, inset, bottom), LinePixels(button, right, inset, right, bottom),
                LinePixels(button, inset, 1, right, 1)};
            PostKey(button, VK_TAB);
            WaitUntil([&] { return session.FocusedWindow() != button; }, 5000);
            Sleep(500);
            const std::vector<COLORREF> after[] = {
                LinePixels(button, inset, inset, right, inset), LinePixels(button, inset, bottom, right, bottom),
                LinePixels(button, inset, inset, inset, bottom), LinePixels(button, right, inset, right, bottom),
                LinePixels(button, inset, 1, right, 1)};
            for (int side = 0; side < 4; ++side)
                if (ChangedShare(lines[side], after[side]) < 0.4)
                    Fail("control %d shows no focus on side %d (%.2f of its pixels change)", id, side,
                         ChangedShare(lines[side], after[side]));
            if (ChangedShare(lines[4], after[4]) > 0.1)
                Fail("control %d changes beside its focus rectangle too", id);
        }
        session.CloseWithDone();
        return 0;
    });
}
