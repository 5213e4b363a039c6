// Drives Mirvel.exe (or its test build) as a person would, from a second
// Win32 program in the same Wine prefix: it starts the program, finds the
// dialog by its caption, reads texts, states and pixels, presses buttons
// and answers the file dialogs and message boxes.  Each scenario prints one
// "FAIL: ..." line per failed check and ends with status 1 when any failed.
//
//   idle PROGRAM                      the dialog as it opens; empty paths
//   kinds PROGRAM                     Browse's file kinds, cancel, focus
//   read PROGRAM IMAGE...             reads the drive into each image
//   write PROGRAM IMAGE               writes the image onto the drive
//   no PROGRAM IMAGE                  Alt+R from every focus; the question
//                                     answered No every way
//   focus PROGRAM                     the image buttons draw their focus
//   ask PROGRAM IMAGE GO              the keyboard on Write, then its question,
//                                     each held until GO exists (screenshots)
//   read-error PROGRAM IMAGE TEXT     a read whose error box holds TEXT (digits:
//                                     begins with the system's text of that code)
//   cancel PROGRAM IMAGE SECTORS GO   Cancel while the drive stalls
//   close PROGRAM IMAGE SECTORS GO    the close box while the drive stalls
//   escape PROGRAM IMAGE SECTORS GO   Escape on the idle dialog, then while
//                                     the drive stalls
//   hold PROGRAM IMAGE SECTORS GO     stall, then wait for GO (screenshots)
//   sfx-yes PROGRAM / sfx-no PROGRAM  a self-extracting image started as
//                                     Explorer starts it, answered Yes / No
//   hold-chooser PROGRAM GO           the drive list dropped down from the
//                                     keyboard, until GO exists (screenshots)
//   chooser PROGRAM IMAGE OTHER       the drive chooser with drives A: and B:
//                                     (B: read into IMAGE, then "Other..."
//                                     with the file OTHER), remembered
//   sweep PROGRAM IMAGE KEPT          Enter, Space and every mnemonic from
//                                     every focus, IMAGE chosen for Write and
//                                     the existing KEPT for Read
//   verify PROGRAM IMAGE              the verify box: cleared, remembered,
//                                     checked; IMAGE written each way
//   rescue PROGRAM IMAGE              a rescue by keyboard alone: Browse,
//                                     Alt+U, the rescue window's report
//   offer PROGRAM IMAGE               a read stopped by a bad sector, its
//                                     offer of a rescue answered Yes
//   resume PROGRAM IMAGE              a rescue again into IMAGE, whose map is
//                                     there: the question answered Yes
//   close-rescue PROGRAM IMAGE SECTORS GO  the close box while a rescue
//                                     waits for the stalled drive
//   hold-rescue PROGRAM IMAGE GO      a rescue by keyboard, its window held
//                                     mid-rescue until GO exists and at its
//                                     end until GO.end exists (screenshots)
//   replace PROGRAM IMAGE no|yes      Start over the existing IMAGE: its
//                                     question answered No every way, or Yes
//   busy-focus PROGRAM IMAGE SECTORS GO  a read started by Alt+S, the
//                                     keyboard on Cancel, a real Space
//   open-browse PROGRAM IMAGE MISSING the Write group's file dialog: its
//                                     types, MISSING refused, IMAGE written
//   folders PROGRAM DRIVEFILE         where each Browse opens, "Other..."
//                                     choosing DRIVEFILE between
//
// In the stall scenarios the drive delivers SECTORS sectors and then waits
// until the driver creates the file GO.  PROGRAM and IMAGE are relative to
// the current directory, which the program inherits.
#include "dialog_driver.h"

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>

int g_failures = 0;
DWORD g_timeoutMs = 120000;

void Fail(const char* format, ...)
{
    std::va_list arguments;
    va_start(arguments, format);
    std::printf("FAIL: ");
    std::vprintf(format, arguments);
    std::printf("\n");
    std::fflush(stdout);
    va_end(arguments);
    ++g_failures;
}

namespace {
constexpr const char* kRescueWindowClass = "MirvelRescueWindow";

struct WindowQuery {
    DWORD processId;
    std::string caption;
    std::function<bool(HWND)> accept;
    HWND found = nullptr;
};

BOOL CALLBACK MatchWindow(HWND window, LPARAM lParam)
{
    auto* query = reinterpret_cast<WindowQuery*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner != query->processId || std::strcmp(className, "#32770") != 0 || !IsWindowVisible(window))
        return TRUE;
    if (TextOf(window) != query->caption || (query->accept && !query->accept(window)))
        return TRUE;
    query->found = window;
    return FALSE;
}

struct OwnedQuery {
    HWND owner;
    HWND found = nullptr;
};

BOOL CALLBACK MatchOwned(HWND window, LPARAM lParam)
{
    auto* query = reinterpret_cast<OwnedQuery*>(lParam);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (GetWindow(window, GW_OWNER) != query->owner || std::strcmp(className, "#32770") != 0 ||
        !IsWindowVisible(window))
        return TRUE;
    query->found = window;
    return FALSE;
}

struct RescueWindowQuery {
    DWORD processId;
    HWND found = nullptr;
};

BOOL CALLBACK MatchRescueWindow(HWND window, LPARAM lParam)
{
    auto* query = reinterpret_cast<RescueWindowQuery*>(lParam);
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    char className[64] = {};
    GetClassNameA(window, className, sizeof className);
    if (owner != query->processId || std::strcmp(className, kRescueWindowClass) != 0 ||
        !IsWindowVisible(window))
        return TRUE;
    query->found = window;
    return FALSE;
}

std::string Percent(const char* format, int a, int b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

const ExpectedControl kTemplateRows[] = {
    {kStatus, "Static", "", 1, 175, 318, 10, SS_SUNKEN | WS_GROUP, false},
    {kNoId, "Static", "", 14, 137, 163, 12, WS_BORDER | WS_GROUP, false},
    {kNoId, "Button", "&Read", 12, 6, 294, 60, BS_GROUPBOX, false},
    {kBrowseSave, "Button", "&Browse", 245, 22, 50, 15, WS_TABSTOP, false},
    {kNoId, "Static", "Save Image as:", 55, 13, 71, 8, WS_GROUP, false},
    {kSavePath, "Edit", "", 54, 23, 180, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, false},
    {kCompressed, "Button", "&Compressed", 53, 38, 56, 8, BS_AUTOCHECKBOX | WS_TABSTOP, false},
    {kNoId, "Button", "&Write", 12, 72, 294, 60, BS_GROUPBOX, false},
    {kBrowseOpen, "Button", "&Browse", 246, 90, 50, 15, WS_TABSTOP, false},
    {kNoId, "Static", "Open Image File:", 54, 80, 78, 8, WS_GROUP, false},
    {kOpenPath, "Edit", "", 54, 91, 180, 12, ES_READONLY | ES_AUTOHSCROLL | WS_BORDER | WS_TABSTOP, false},
    {kVerify, "Button", "V&erify after writing", 54, 110, 110, 10, BS_AUTOCHECKBOX | WS_TABSTOP, false},
    {IDOK, "Button", "&Done", 188, 136, 50, 15, BS_DEFPUSHBUTTON | WS_TABSTOP, false},
    {kNoId, "Static", "Progress", 14, 137, 163, 12, WS_GROUP, false},  // hidden: names the bar
    {kProgress, "msctls_progress32", nullptr, 14, 137, 163, 12, 0, false},  // its edge: below
    {kStart, "Button", "&Start", 245, 43, 50, 15, BS_OWNERDRAW | WS_TABSTOP, false},
    {kRescue, "Button", "Resc&ue", 190, 43, 50, 15, WS_TABSTOP, false},
    {kWrite, "Button", "W&rite", 246, 108, 50, 15, BS_OWNERDRAW | WS_TABSTOP, false},
    {kNoId, "Static", nullptr, 22, 105, 20, 20, SS_ICON, true},
    {kNoId, "Static", nullptr, 21, 39, 20, 20, SS_ICON, true},
    {kNoId, "Static", "Dri&ve:", 7, 158, 26, 8, WS_GROUP, false},
    {kDriveChooser, "ComboBox", nullptr, 34, 156, 119, 80, CBS_DROPDOWNLIST | WS_TABSTOP, false, true},
    {kHomepage, "Button", "Homepage", 247, 136, 58, 36, BS_OWNERDRAW | WS_TABSTOP, false},
};
}  // namespace

const std::span<const ExpectedControl> kTemplate(kTemplateRows);

void Note(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

bool IsCompletion(const std::string& text, const std::string& message)
{
    const std::string prefix = message + "\n\nSHA-256: ";
    if (text.rfind(prefix, 0) != 0)
        return false;
    const std::string hash = text.substr(prefix.size());
    if (hash.size() != 64 || hash.find_first_not_of("0123456789abcdef") != std::string::npos)
        return false;
    Note(("SHA-256: " + hash).c_str());
    return true;
}

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs)
{
    const ULONGLONG deadline = GetTickCount64() + timeoutMs;
    for (;;) {
        if (condition())
            return true;
        if (GetTickCount64() >= deadline)
            return false;
        Sleep(50);
    }
}

std::string TextOf(HWND window)
{
    char buffer[2048] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 10000, &copied))
        return "<no answer>";
    return std::string(buffer, copied);
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    DWORD_PTR result = 0;
    if (!SendMessageTimeoutA(window, message, wParam, lParam, SMTO_ABORTIFHUNG, 10000, &result))
        return -1;
    return static_cast<LRESULT>(result);
}

std::string FullPath(const std::string& name)
{
    char buffer[MAX_PATH] = {};
    GetFullPathNameA(name.c_str(), MAX_PATH, buffer, nullptr);
    return buffer;
}

std::string SystemText(DWORD code)
{
    char* text = nullptr;
    FormatMessageA(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                       FORMAT_MESSAGE_IGNORE_INSERTS,
                   nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    std::string result = text != nullptr ? text : "";
    if (text != nullptr)
        LocalFree(text);
    while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' '))
        result.pop_back();
    return result;
}

HWND FindDialogWindow(DWORD processId, const std::string& caption,
                      const std::function<bool(HWND)>& accept)
{
    WindowQuery query{processId, caption, accept};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND FindOwnedDialog(HWND owner)
{
    OwnedQuery query{owner};
    EnumWindows(MatchOwned, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

HWND FindRescueWindow(DWORD processId)
{
    RescueWindowQuery query{processId};
    EnumWindows(MatchRescueWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

std::string LongTextOf(HWND window)
{
    const LRESULT length = [&] {
        DWORD_PTR result = 0;
        if (!SendMessageTimeoutA(window, WM_GETTEXTLENGTH, 0, 0, SMTO_ABORTIFHUNG, 10000, &result))
            return LRESULT{-1};
        return static_cast<LRESULT>(result);
    }();
    if (length < 0)
        return "<no answer>";
    std::string text(static_cast<std::size_t>(length) + 1, '\0');
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, text.size(), reinterpret_cast<LPARAM>(text.data()),
                             SMTO_ABORTIFHUNG, 10000, &copied))
        return "<no answer>";
    text.resize(copied);
    return text;
}

void ExpectQuestionAbout(HWND box, const std::string& image)
{
    const std::string text = Session::BoxText(box);
    const std::string expected = "Write the image\n" + image +
                                 "\nonto the disk in drive A:?\n\nEverything on that disk will be replaced.";
    if (text != expected)
        Fail("the question says \"%s\", wanted \"%s\"", text.c_str(), expected.c_str());
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
    if (info.hwndFocus != GetDlgItem(box, IDNO))
        Fail("the question's focus is not on No");
    if (GetDlgItem(box, IDYES) == nullptr || GetDlgItem(box, IDNO) == nullptr)
        Fail("the question lacks its Yes or No button");
}

void ExpectNoByDefault(HWND box, const char* what)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
    if (GetDlgItem(box, IDYES) == nullptr || info.hwndFocus != GetDlgItem(box, IDNO))
        Fail("%s lacks Yes or has its focus elsewhere than on No", what);
}

void PostKey(HWND focus, UINT virtualKey)
{
    PostMessageA(focus, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(focus, WM_KEYUP, virtualKey, 0xC0000001);
}

void PostAltLetter(HWND focus, char letter)
{
    PostMessageA(focus, WM_SYSCHAR, static_cast<WPARAM>(std::tolower(static_cast<unsigned char>(letter))),
                 1 | (1 << 29));
}

void PostLetter(HWND focus, char letter)
{
    PostMessageA(focus, WM_CHAR, static_cast<WPARAM>(std::tolower(static_cast<unsigned char>(letter))), 1);
}

void PressKey(Session& session, UINT key, bool alt)
{
    HWND target = session.FocusedWindow();
    if (target == nullptr)
        target = session.Dialog();
    if (alt) {
        PostMessageA(target, WM_SYSKEYDOWN, VK_MENU, 0x20000000);
        PostMessageA(target, WM_SYSCHAR, key, 0x20000000);
        PostMessageA(target, WM_KEYUP, VK_MENU, 0xC0000000);
    } else {
        PostMessageA(target, WM_KEYDOWN, key, 1);
        PostMessageA(target, WM_KEYUP, key, 0xC0000001);
    }
}

void TypeKey(HWND window, WORD key)
{
    SetForegroundWindow(window);
    WaitUntil([window] { return GetForegroundWindow() == window; }, 5000);
    INPUT strokes[2]{};
    strokes[0].type = INPUT_KEYBOARD;
    strokes[0].ki.wVk = key;
    strokes[1] = strokes[0];
    strokes[1].ki.dwFlags = KEYEVENTF_KEYUP;
    if (SendInput(2, strokes, sizeof(INPUT)) != 2)
        Fail("the key %u could not be typed", key);
}

bool TabTo(Session& session, int id)
{
    for (int i = 0; i < 20; ++i) {
        HWND before = session.FocusedWindow();
        if (before == session.Item(id))
            return true;
        PostKey(before, VK_TAB);
        WaitUntil([&] { return session.FocusedWindow() != before; }, 5000);
    }
    return session.FocusedWindow() == session.Item(id);
}

RECT MapUnits(HWND unitDialog, int x, int y, int width, int height)
{
    RECT position{x, y, x, y};
    RECT size{0, 0, width, height};
    MapDialogRect(unitDialog, &position);
    MapDialogRect(unitDialog, &size);
    return {position.left, position.top, position.left + size.right, position.top + size.bottom};
}

COLORREF LightenBy51(COLORREF color)
{
    int channels[3] = {GetRValue(color), GetGValue(color), GetBValue(color)};
    for (int& channel : channels)
        if (channel + 51 <= 255)
            channel += 51;
    return RGB(channels[0], channels[1], channels[2]);
}

COLORREF ScreenPixel(HWND window, int x, int y)
{
    POINT point{x, y};
    ClientToScreen(window, &point);
    HDC screen = GetDC(nullptr);
    const COLORREF color = GetPixel(screen, point.x, point.y);
    ReleaseDC(nullptr, screen);
    return color;
}

bool StartStalledRead(Session& session, const std::string& image, int sectors)
{
    session.Browse(kBrowseSave, FullPath(image));
    session.Press(kStart);
    const int percent = sectors * 100 / 2880;
    char title[32];
    std::snprintf(title, sizeof title, "Mirvel %3d%%", percent);
    const std::string status = Percent("Reading Floppy [%4d KB %3d%%]", sectors / 2, percent);
    if (!WaitUntil([&] { return session.ProgressPosition() == sectors && TextOf(session.Dialog()) == title &&
                                session.Text(kStatus) == status; })) {
        Fail("mid-read the dialog shows title \"%s\", status \"%s\", position %d; wanted \"%s\", \"%s\", %d",
             TextOf(session.Dialog()).c_str(), session.Text(kStatus).c_str(), session.ProgressPosition(),
             title, status.c_str(), sectors);
        return false;
    }
    session.ExpectText(kStart, "Cancel", "the Start button");
    session.ExpectEnabled({kOpenPath, kSavePath, kBrowseOpen, kBrowseSave, kWrite, IDOK, kRescue}, false);
    session.ExpectEnabled({kStart, kHomepage}, true);

    // The bar is ours: a filled part in the lightest tone of the highlight,
    // the rest the button face.
    RECT bar{};
    GetClientRect(session.Item(kProgress), &bar);
    const int extent = static_cast<int>(static_cast<double>(sectors) * bar.right / 2880);
    const COLORREF fill = LightenBy51(LightenBy51(LightenBy51(GetSysColor(COLOR_HIGHLIGHT))));
    const COLORREF inside = ScreenPixel(session.Item(kProgress), extent / 2, bar.bottom / 2);
    const COLORREF beyond = ScreenPixel(session.Item(kProgress), extent + (bar.right - extent) / 2, bar.bottom / 2);
    if (inside != fill || beyond != GetSysColor(COLOR_BTNFACE))
        Fail("the progress bar shows %06lx inside and %06lx beyond its filled part; wanted %06lx and %06lx",
             inside, beyond, fill, GetSysColor(COLOR_BTNFACE));
    return true;
}

void Release(const std::string& goFile)
{
    HANDLE go = CreateFileA(goFile.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, 0, nullptr);
    if (go == INVALID_HANDLE_VALUE)
        Fail("cannot create %s", goFile.c_str());
    else
        CloseHandle(go);
}

void WaitForGo(const std::string& goFile)
{
    WaitUntil([&] { return GetFileAttributesA(goFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 600000);
    DeleteFileA(goFile.c_str());
}

void ForgetRememberedDrive()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Mirvel", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "Drive");
        RegCloseKey(key);
    }
}

void ForgetVerifySetting()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Mirvel", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "Verify");
        RegCloseKey(key);
    }
}

DWORD VerifySetting()
{
    DWORD value = 1;
    DWORD size = sizeof value;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Mirvel", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return value;
    RegQueryValueExA(key, "Verify", nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size);
    RegCloseKey(key);
    return value;
}

std::string RememberedDrive()
{
    char value[MAX_PATH] = {};
    DWORD size = sizeof value - 1;
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Mirvel", 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    RegQueryValueExA(key, "Drive", nullptr, nullptr, reinterpret_cast<BYTE*>(value), &size);
    RegCloseKey(key);
    return value;
}

void ChooseImages(Session& session, const std::string& image, const std::string& readImage)
{
    if (!readImage.empty() && session.Text(kSavePath) != FullPath(readImage))
        session.Browse(kBrowseSave, FullPath(readImage));
    if (session.Text(kOpenPath) != FullPath(image))
        session.Browse(kBrowseOpen, FullPath(image));
}

std::unique_ptr<Session> OpenWithImage(const std::string& program, const std::string& image,
                                       const std::string& readImage)
{
    std::unique_ptr<Session> session = OpenDialog(program);
    if (session)
        ChooseImages(*session, image, readImage);
    return session;
}

bool Session::Open(const std::string& commandLine)
{
    if (!m_program.Start(commandLine))
        return false;
    WaitUntil([this] { return (m_dialog = FindDialogWindow(m_program.Id(), "Mirvel")) != nullptr; });
    if (m_dialog == nullptr) {
        Fail("no dialog captioned \"Mirvel\" appeared");
        return false;
    }
    // The dialog has run its initialisation once its status line is empty.
    if (!WaitUntil([this] { return TextOf(Item(kStatus)).empty(); }))
        Fail("the status line still reads \"%s\" after the start", TextOf(Item(kStatus)).c_str());
    return true;
}

HWND Session::FocusedWindow()
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(m_dialog, nullptr), &info);
    return info.hwndFocus;
}

HWND Session::WaitForBox(const std::string& caption, bool ownerless)
{
    HWND box = nullptr;
    WaitUntil([&] {
        box = FindDialogWindow(m_program.Id(), caption, [&](HWND window) {
            return GetWindow(window, GW_OWNER) == (ownerless ? nullptr : m_dialog);
        });
        return box != nullptr;
    });
    if (box == nullptr)
        Fail("no %s box \"%s\" appeared; title \"%s\", status \"%s\"",
             ownerless ? "ownerless" : "owned", caption.c_str(), TextOf(m_dialog).c_str(),
             Text(kStatus).c_str());
    return box;
}

void Session::ExpectBox(const std::string& caption, const std::string& text, bool ownerless)
{
    HWND box = WaitForBox(caption, ownerless);
    if (box == nullptr)
        return;
    if (BoxText(box) != text)
        Fail("the box \"%s\" says \"%s\", wanted \"%s\"", caption.c_str(), BoxText(box).c_str(),
             text.c_str());
    Dismiss(box);
}

HWND Session::FileDialog() const
{
    const auto ownFileDialog = [this](HWND window) {
        return GetWindow(window, GW_OWNER) == m_dialog && GetDlgItem(window, kFileNameField) != nullptr;
    };
    HWND found = FindDialogWindow(m_program.Id(), kSaveDialogCaption, ownFileDialog);
    return found != nullptr ? found : FindDialogWindow(m_program.Id(), kOpenDialogCaption, ownFileDialog);
}

HWND Session::WaitForFileDialog()
{
    HWND fileDialog = nullptr;
    WaitUntil([&] { return (fileDialog = FileDialog()) != nullptr; });
    if (fileDialog == nullptr)
        Fail("no file dialog appeared");
    return fileDialog;
}

void Session::AnswerFileDialog(const std::string& path, int typeIndex, bool fromBrowse)
{
    HWND fileDialog = WaitForFileDialog();
    if (fileDialog == nullptr)
        return;
    if (fromBrowse)
        ExpectEnabled({kBrowseSave, kBrowseOpen, kSavePath, kOpenPath}, false);
    if (path.empty()) {
        PostMessageA(fileDialog, WM_COMMAND, IDCANCEL, 0);
    } else {
        if (typeIndex >= 0) {
            HWND types = GetDlgItem(fileDialog, kFileTypeList);
            Ask(types, CB_SETCURSEL, static_cast<WPARAM>(typeIndex));
            Ask(fileDialog, WM_COMMAND, MAKEWPARAM(kFileTypeList, CBN_SELCHANGE), reinterpret_cast<LPARAM>(types));
        }
        Ask(GetDlgItem(fileDialog, kFileNameField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(path.c_str()));
        PostMessageA(fileDialog, WM_COMMAND, IDOK, 0);
    }
    if (!WaitUntil([fileDialog] { return !IsWindow(fileDialog); }))
        Fail("the file dialog did not close");
}

void Session::Browse(int button, const std::string& path, int typeIndex)
{
    Press(button);
    AnswerFileDialog(path, typeIndex);
    const int edit = button == kBrowseSave ? kSavePath : kOpenPath;
    WaitUntil([&] { return IsWindowEnabled(Item(button)) != FALSE; }, 10000);
    ExpectFocus(button, "after Browse");
    if (typeIndex < 0)
        ExpectText(edit, path, "the path edit");
}

void Session::ExpectIdle(const char* when)
{
    // The verify box and the drive list come back once the worker has
    // ended, which may be after the last box is closed.
    if (!WaitUntil([this] { return Text(kStart) == "&Start" && Text(kWrite) == "W&rite" &&
                                   IsWindowEnabled(Item(IDOK)) && IsWindowEnabled(Item(kVerify)) &&
                                   IsWindowEnabled(Item(kDriveChooser)) &&
                                   IsWindowEnabled(Item(kRescue)); }))
        Fail("%s the dialog is not idle: Start \"%s\", Write \"%s\"", when, Text(kStart).c_str(),
             Text(kWrite).c_str());
    ExpectEnabled({kOpenPath, kSavePath, kBrowseOpen, kBrowseSave, kStart, kRescue, kWrite, IDOK,
                   kCompressed, kHomepage, kVerify, kDriveChooser},
                  true);
    if (ProgressPosition() != 0)
        Fail("%s the progress bar stands at %d", when, ProgressPosition());
}

void Session::CloseWithDone()
{
    Press(IDOK);
    const long status = m_program.WaitForExit();
    if (status != 0)
        Fail("the program did not end with status 0 after Done (%ld)", status);
}

std::unique_ptr<Session> OpenDialog(const std::string& commandLine)
{
    auto session = std::make_unique<Session>();
    if (!session->Open(commandLine))
        return nullptr;
    return session;
}

int WithDialog(const std::string& commandLine, const std::function<int(Session&)>& scenario)
{
    const std::unique_ptr<Session> session = OpenDialog(commandLine);
    return session ? scenario(*session) : 1;
}

namespace {
// A scenario by the name the scripts give: how many arguments follow
// PROGRAM (-1: one or more), and its run on them.
struct Scenario {
    const char* name;
    int arguments;
    std::function<int(const std::string& program, char** arguments)> run;
};

const Scenario kScenarios[] = {
    {"idle", 0, [](const std::string& p, char**) { return Idle(p); }},
    {"kinds", 0, [](const std::string& p, char**) { return Kinds(p); }},
    {"read", -1, [](const std::string& p, char** a) {
         std::vector<std::string> images;
         for (; *a != nullptr; ++a)
             images.emplace_back(*a);
         return Read(p, images);
     }},
    {"write", 1, [](const std::string& p, char** a) { return Write(p, a[0]); }},
    {"no", 1, [](const std::string& p, char** a) { return AnsweredNo(p, a[0]); }},
    {"focus", 0, [](const std::string& p, char**) { return FocusDrawn(p); }},
    {"ask", 2, [](const std::string& p, char** a) { return Asking(p, a[0], a[1]); }},
    {"read-error", 2, [](const std::string& p, char** a) { return ReadError(p, a[0], a[1]); }},
    {"cancel", 3, [](const std::string& p, char** a) { return Cancel(p, a[0], std::atoi(a[1]), a[2]); }},
    {"close", 3, [](const std::string& p, char** a) { return CloseDuringJob(p, a[0], std::atoi(a[1]), a[2]); }},
    {"escape", 3, [](const std::string& p, char** a) { return EscapeKey(p, a[0], std::atoi(a[1]), a[2]); }},
    {"hold", 3, [](const std::string& p, char** a) { return Hold(p, a[0], std::atoi(a[1]), a[2]); }},
    {"hold-chooser", 1, [](const std::string& p, char** a) { return HoldChooser(p, a[0]); }},
    {"chooser", 2, [](const std::string& p, char** a) { return Chooser(p, a[0], a[1]); }},
    {"sweep", 2, [](const std::string& p, char** a) { return Sweep(p, a[0], a[1]); }},
    {"verify", 1, [](const std::string& p, char** a) { return Verify(p, a[0]); }},
    {"rescue", 1, [](const std::string& p, char** a) { return RescueByKeyboard(p, a[0]); }},
    {"offer", 1, [](const std::string& p, char** a) { return OfferYes(p, a[0]); }},
    {"resume", 1, [](const std::string& p, char** a) { return ResumeRescue(p, a[0]); }},
    {"close-rescue", 3,
     [](const std::string& p, char** a) { return CloseDuringRescue(p, a[0], std::atoi(a[1]), a[2]); }},
    {"hold-rescue", 2, [](const std::string& p, char** a) { return HoldRescue(p, a[0], a[1]); }},
    {"replace", 2, [](const std::string& p, char** a) { return Replace(p, a[0], std::string(a[1]) == "yes"); }},
    {"busy-focus", 3, [](const std::string& p, char** a) { return BusyFocus(p, a[0], std::atoi(a[1]), a[2]); }},
    {"open-browse", 2, [](const std::string& p, char** a) { return OpenBrowse(p, a[0], a[1]); }},
    {"folders", 1, [](const std::string& p, char** a) { return Folders(p, a[0]); }},
    {"sfx-yes", 0, [](const std::string& p, char**) { return SelfExtractor(p, true); }},
    {"sfx-no", 0, [](const std::string& p, char**) { return SelfExtractor(p, false); }},
};

int Usage()
{
    std::fprintf(stderr, "usage: mirvel-dialog-driver SCENARIO PROGRAM [ARGUMENTS]\n");
    return 2;
}
}  // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    if (const char* timeout = std::getenv("MIRVEL_DRIVER_TIMEOUT"))
        g_timeoutMs = static_cast<DWORD>(std::strtoul(timeout, nullptr, 10)) * 1000;
    const std::string scenario = argv[1];
    const int arguments = argc - 3;
    const auto found = std::find_if(std::begin(kScenarios), std::end(kScenarios), [&](const Scenario& s) {
        return scenario == s.name && (s.arguments < 0 ? arguments >= 1 : arguments == s.arguments);
    });
    if (found == std::end(kScenarios))
        return Usage();
    int status = found->run(argv[2], argv + 3);
    if (status == 0 && g_failures != 0)
        status = 1;
    std::printf("%s: %s\n", scenario.c_str(), status == 0 ? "passed" : "FAILED");
    return status;
}
