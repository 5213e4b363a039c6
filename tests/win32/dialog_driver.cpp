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

#include <windows.h>
#include <commctrl.h>
#include <oleacc.h>

#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {
// What a read of the standard stand-in drive ends with: the success and the
// disk's format.
constexpr const char* kReadDone =
    "Image creation successful.\nThe disk: 1.44 MB, 3.5-inch high density (2880 sectors).";

int g_failures = 0;
DWORD g_timeoutMs = 120000;  // 32-bit Wine may run under an emulated CPU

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

void Note(const char* text)
{
    std::printf("%s\n", text);
    std::fflush(stdout);
}

// A completion box says its message, a blank line and the disk's SHA-256
// ("SHA-256: " and 64 lowercase hexadecimal digits).  Returns true when
// text is that, and prints the hash line for the script to compare with
// the disk.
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

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = g_timeoutMs)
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

// A window's text, asked with a timeout so that a hung program cannot hang
// the driver.
std::string TextOf(HWND window)
{
    char buffer[2048] = {};
    DWORD_PTR copied = 0;
    if (!SendMessageTimeoutA(window, WM_GETTEXT, sizeof buffer, reinterpret_cast<LPARAM>(buffer),
                             SMTO_ABORTIFHUNG, 10000, &copied))
        return "<no answer>";
    return std::string(buffer, copied);
}

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0)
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

// --- Top-level windows of the program.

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

HWND FindDialogWindow(DWORD processId, const std::string& caption,
                      const std::function<bool(HWND)>& accept = {})
{
    WindowQuery query{processId, caption, accept};
    EnumWindows(MatchWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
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

// A dialog window (a message box) that owner owns, whatever its caption.
HWND FindOwnedDialog(HWND owner)
{
    OwnedQuery query{owner};
    EnumWindows(MatchOwned, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// The file dialogs: the common dialog's captions, its file type list, and
// the folder the test build's stand-in shows (standin_file_dialog.rc).
constexpr const char* kSaveDialogCaption = "Save As";
constexpr const char* kOpenDialogCaption = "Open";
constexpr int kFileNameField = 0x47C;
constexpr int kFileTypeList = 0x470;
constexpr int kStandInFolder = 0x600;

// The rescue window's class and controls (win32/rescue_dlg.h).
constexpr const char* kRescueWindowClass = "MirvelRescueWindow";
constexpr int kRescueClose = IDCANCEL;
constexpr int kRescueReport = 1103;
constexpr int kRescueStatus = 1104;
constexpr int kRescueMap = 1102;
constexpr int kRescueSector = 1105;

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

// The program's rescue window, when it is shown.
HWND FindRescueWindow(DWORD processId)
{
    RescueWindowQuery query{processId};
    EnumWindows(MatchRescueWindow, reinterpret_cast<LPARAM>(&query));
    return query.found;
}

// A window's text of any length (a rescue's report lists every bad sector).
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

// --- The program under test.

class Program {
public:
    ~Program()
    {
        if (m_process.hProcess != nullptr) {
            if (WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT) {
                Fail("the program was still running at the end; ended it");
                TerminateProcess(m_process.hProcess, 99);
            }
            CloseHandle(m_process.hProcess);
            CloseHandle(m_process.hThread);
        }
    }

    bool Start(const std::string& commandLine, DWORD flags = 0)
    {
        STARTUPINFOA startup{};
        startup.cb = sizeof startup;
        std::string line = commandLine;
        if (!CreateProcessA(nullptr, line.data(), nullptr, nullptr, FALSE, flags, nullptr, nullptr,
                            &startup, &m_process)) {
            Fail("cannot start %s (error %lu)", commandLine.c_str(), GetLastError());
            return false;
        }
        return true;
    }

    DWORD Id() const { return m_process.dwProcessId; }

    bool Running() const { return WaitForSingleObject(m_process.hProcess, 0) == WAIT_TIMEOUT; }

    // Waits for the program to end; its exit status, or -1 when it did not.
    long WaitForExit(DWORD timeoutMs = g_timeoutMs)
    {
        if (WaitForSingleObject(m_process.hProcess, timeoutMs) != WAIT_OBJECT_0)
            return -1;
        DWORD status = 0;
        GetExitCodeProcess(m_process.hProcess, &status);
        return static_cast<long>(status);
    }

private:
    PROCESS_INFORMATION m_process{};
};

// --- The template as it is meant to be, in dialog units, template order.

constexpr int kNoId = 0xFFFF;  // -1 as a control number
enum : int { kBrowseSave = 1000, kSavePath, kCompressed, kBrowseOpen, kOpenPath, kStatus,
             kProgress = 1007, kStart, kWrite, kHomepage, kDriveChooser, kVerify, kRescue };


struct ExpectedControl {
    int id;
    const char* className;
    const char* text;  // nullptr: not checked
    int x, y, width, height;
    DWORD styles;      // bits that must be set; the dialog manager gives a
                       // WS_BORDER control WS_EX_CLIENTEDGE instead
    bool iconSized;    // a static icon takes its icon's size
    bool fontHeight = false;  // a closed drop-down list is as high as its font asks
};

const ExpectedControl kTemplate[] = {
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

// Pixels of a rectangle in dialog units, position and size mapped apart as
// the dialog manager does.
RECT MapUnits(HWND unitDialog, int x, int y, int width, int height)
{
    RECT position{x, y, x, y};
    RECT size{0, 0, width, height};
    MapDialogRect(unitDialog, &position);
    MapDialogRect(unitDialog, &size);
    return {position.left, position.top, position.left + size.right, position.top + size.bottom};
}

// The colours of the shaded bar's fill, derived from the system highlight.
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

// --- One session with the dialog.

class Session {
public:
    bool Open(const std::string& commandLine)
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

    HWND Dialog() const { return m_dialog; }
    Program& Process() { return m_program; }
    HWND Item(int id) const { return GetDlgItem(m_dialog, id); }
    std::string Text(int id) const { return TextOf(Item(id)); }

    void Press(int id) { PostMessageA(Item(id), BM_CLICK, 0, 0); }

    void ExpectText(int id, const std::string& want, const char* what)
    {
        const std::string got = Text(id);
        if (got != want)
            Fail("%s reads \"%s\", wanted \"%s\"", what, got.c_str(), want.c_str());
    }

    void ExpectTitle(const std::string& want)
    {
        const std::string got = TextOf(m_dialog);
        if (got != want)
            Fail("the title reads \"%s\", wanted \"%s\"", got.c_str(), want.c_str());
    }

    void ExpectEnabled(std::initializer_list<int> ids, bool enabled)
    {
        for (int id : ids)
            if ((IsWindowEnabled(Item(id)) != FALSE) != enabled)
                Fail("control %d is %s", id, enabled ? "disabled" : "enabled");
    }

    int ProgressPosition() { return static_cast<int>(Ask(Item(kProgress), PBM_GETPOS)); }

    HWND FocusedWindow()
    {
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(m_dialog, nullptr), &info);
        return info.hwndFocus;
    }

    void ExpectFocus(int id, const char* when)
    {
        if (!WaitUntil([&] { return FocusedWindow() == Item(id); }, 5000))
            Fail("%s the focus is not on control %d but on %d", when, id,
                 FocusedWindow() != nullptr ? GetDlgCtrlID(FocusedWindow()) : -1);
    }

    // A message box of the program with that caption, owned by the dialog
    // (or by no window when ownerless).
    HWND WaitForBox(const std::string& caption, bool ownerless = false)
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

    static std::string BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

    void ExpectBox(const std::string& caption, const std::string& text, bool ownerless = false)
    {
        HWND box = WaitForBox(caption, ownerless);
        if (box == nullptr)
            return;
        if (BoxText(box) != text)
            Fail("the box \"%s\" says \"%s\", wanted \"%s\"", caption.c_str(), BoxText(box).c_str(),
                 text.c_str());
        Dismiss(box);
    }

    // Presses a button of a box as a person clicks it, and waits until the
    // box is gone.
    void Dismiss(HWND box, int button = IDOK)
    {
        PostMessageA(GetDlgItem(box, button), BM_CLICK, 0, 0);
        if (!WaitUntil([box] { return !IsWindow(box); }))
            Fail("the box did not close");
    }

    // The file dialog the dialog opened: its save form ("Save As"), or its
    // open form ("Open"); nullptr when none is up.
    HWND FileDialog() const
    {
        const auto ownFileDialog = [this](HWND window) {
            return GetWindow(window, GW_OWNER) == m_dialog && GetDlgItem(window, kFileNameField) != nullptr;
        };
        HWND found = FindDialogWindow(m_program.Id(), kSaveDialogCaption, ownFileDialog);
        return found != nullptr ? found : FindDialogWindow(m_program.Id(), kOpenDialogCaption, ownFileDialog);
    }

    HWND WaitForFileDialog()
    {
        HWND fileDialog = nullptr;
        WaitUntil([&] { return (fileDialog = FileDialog()) != nullptr; });
        if (fileDialog == nullptr)
            Fail("no file dialog appeared");
        return fileDialog;
    }

    // Types path into the file dialog the dialog opened (an empty path
    // cancels it), after choosing the file type typeIndex unless it is -1.
    // A Browse command's dialog comes with the Browse controls disabled.
    void AnswerFileDialog(const std::string& path, int typeIndex = -1, bool fromBrowse = true)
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

    void Browse(int button, const std::string& path, int typeIndex = -1)
    {
        Press(button);
        AnswerFileDialog(path, typeIndex);
        const int edit = button == kBrowseSave ? kSavePath : kOpenPath;
        WaitUntil([&] { return IsWindowEnabled(Item(button)) != FALSE; }, 10000);
        ExpectFocus(button, "after Browse");
        if (typeIndex < 0)
            ExpectText(edit, path, "the path edit");
    }

    void ExpectIdle(const char* when)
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

    // "&Done", and the program ends with status 0.
    void CloseWithDone()
    {
        Press(IDOK);
        const long status = m_program.WaitForExit();
        if (status != 0)
            Fail("the program did not end with status 0 after Done (%ld)", status);
    }

private:
    Program m_program;
    HWND m_dialog = nullptr;
};

// --- The question before a write.

const char* const kQuestionCaption = "Replace the Disk?";

// The question names the image and drive A: as a person knows it, says
// what happens to the disk, and has No as its default, focused button.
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

// Keys as the keyboard sends them to the focused control; the dialog's
// message loop (with the dialog manager) takes them from there.
void PostKey(HWND focus, UINT virtualKey)
{
    PostMessageA(focus, WM_KEYDOWN, virtualKey, 1);
    PostMessageA(focus, WM_KEYUP, virtualKey, 0xC0000001);
}

// A letter with Alt held, as TranslateMessage hands it on.
void PostAltLetter(HWND focus, char letter)
{
    PostMessageA(focus, WM_SYSCHAR, static_cast<WPARAM>(std::tolower(static_cast<unsigned char>(letter))),
                 1 | (1 << 29));
}

void PostLetter(HWND focus, char letter)
{
    PostMessageA(focus, WM_CHAR, static_cast<WPARAM>(std::tolower(static_cast<unsigned char>(letter))), 1);
}

// --- Scenarios.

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

int Idle(const std::string& program)
{
    HWND unitDialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(901), nullptr,
                                         PassiveDialogProc, 0);
    Session session;
    if (!session.Open(program))
        return 1;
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
}

// The Read group's Browse sets the image kind from the chosen name, a bare
// name takes the chosen type's extension, and cancelling clears the path.
int Kinds(const std::string& program)
{
    Session session;
    if (!session.Open(program))
        return 1;
    struct Case {
        const char* name;
        int typeIndex;
        const char* shown;
        LRESULT compressed;
    };
    const Case cases[] = {
        {"kind.cim", -1, "kind.cim", BST_CHECKED},
        {"kind.exe", -1, "kind.exe", BST_CHECKED},
        {"kind.CIM", -1, "kind.CIM", BST_UNCHECKED},
        {"typed", 2, "typed.exe", BST_CHECKED},
        {"kind.img", -1, "kind.img", BST_UNCHECKED},
    };
    for (const Case& c : cases) {
        session.Browse(kBrowseSave, FullPath(c.name), c.typeIndex);
        session.ExpectText(kSavePath, FullPath(c.shown), "the save path");
        if (Ask(session.Item(kCompressed), BM_GETCHECK) != c.compressed)
            Fail("after choosing %s the Compressed check box is %s", c.name,
                 c.compressed == BST_CHECKED ? "clear" : "checked");
    }
    session.Browse(kBrowseSave, "");
    session.ExpectText(kSavePath, "", "the save path after a cancelled Browse");
    session.Browse(kBrowseOpen, FullPath("kind.cim"));
    if (Ask(session.Item(kCompressed), BM_GETCHECK) != BST_UNCHECKED)
        Fail("the Write group's Browse changed the image kind");
    session.CloseWithDone();
    return 0;
}

int Read(const std::string& program, const std::vector<std::string>& images)
{
    Session session;
    if (!session.Open(program))
        return 1;
    for (const std::string& image : images) {
        session.Browse(kBrowseSave, FullPath(image));
        session.Press(kStart);
        HWND box = session.WaitForBox("Done");
        if (box == nullptr)
            return 1;
        if (!IsCompletion(Session::BoxText(box), kReadDone))
            Fail("the Done box says \"%s\"", Session::BoxText(box).c_str());
        session.ExpectTitle("Mirvel");
        session.ExpectText(kStatus, "Ready ", "the status line");
        session.Dismiss(box);
        session.ExpectIdle("after a read");
    }
    session.CloseWithDone();
    return 0;
}

int Write(const std::string& program, const std::string& image)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseOpen, FullPath(image));
    session.Press(kWrite);
    HWND question = session.WaitForBox(kQuestionCaption);
    if (question == nullptr)
        return 1;
    ExpectQuestionAbout(question, FullPath(image));
    if (session.Text(kWrite) != "W&rite")
        Fail("the write started before the question was answered");
    session.Dismiss(question, IDYES);
    HWND box = session.WaitForBox("Done!");
    if (box == nullptr)
        return 1;
    if (!IsCompletion(Session::BoxText(box), "Image Writting Completed"))
        Fail("the Done! box says \"%s\"", Session::BoxText(box).c_str());
    session.Dismiss(box);
    session.ExpectIdle("after a write");
    session.ExpectTitle("Mirvel");
    session.ExpectText(kStatus, "Ready ", "the status line");
    session.CloseWithDone();
    return 0;
}

// A question box that asks with No as its default, focused answer.
void ExpectNoByDefault(HWND box, const char* what)
{
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
    if (GetDlgItem(box, IDYES) == nullptr || info.hwndFocus != GetDlgItem(box, IDNO))
        Fail("%s lacks Yes or has its focus elsewhere than on No", what);
}

const char* const kErrorCaption = "Ooops!!! An Error";
const char* const kOfferQuestion = "Go on as a rescue from here?";

// The system's report is an ownerless box; the dialog stays usable while
// it is up and afterwards.
// The error box begins with the system's text of an error code (`expected`
// in digits), or holds a text of Mirvel's own.  A read that stopped at a
// sector it could not read first offers a rescue in a box of the dialog's,
// with the same caption: Enter takes its default answer, No, and the read
// ends as it always has.
int ReadError(const std::string& program, const std::string& image, const std::string& expected)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseSave, FullPath(image));
    session.Press(kStart);
    HWND offer = nullptr;
    HWND box = nullptr;
    WaitUntil([&] {
        offer = FindDialogWindow(session.Process().Id(), kErrorCaption,
                                 [&](HWND w) { return GetWindow(w, GW_OWNER) == session.Dialog(); });
        box = FindDialogWindow(session.Process().Id(), kErrorCaption,
                               [](HWND w) { return GetWindow(w, GW_OWNER) == nullptr; });
        return offer != nullptr || box != nullptr;
    });
    if (offer != nullptr) {
        const std::string question = Session::BoxText(offer);
        if (question.find(kOfferQuestion) == std::string::npos ||
            question.find(FullPath(image) + ".map") == std::string::npos)
            Fail("the offer of a rescue says \"%s\"", question.c_str());
        ExpectNoByDefault(offer, "the offer of a rescue");
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(offer, nullptr), &info);
        PostKey(info.hwndFocus, VK_RETURN);
        if (!WaitUntil([offer] { return !IsWindow(offer); }))
            Fail("Enter did not answer the offer");
        box = nullptr;
    }
    if (box == nullptr)
        box = session.WaitForBox(kErrorCaption, true);
    if (box == nullptr)
        return 1;
    const std::string text = Session::BoxText(box);
    const bool isCode = !expected.empty() && expected.find_first_not_of("0123456789") == std::string::npos;
    const std::string start =
        isCode ? SystemText(static_cast<DWORD>(std::strtoul(expected.c_str(), nullptr, 10))) : expected;
    const std::size_t at = text.find(start);
    if (start.empty() || at == std::string::npos || (isCode && at != 0))
        Fail("the error box says \"%s\", wanted \"%s\"", text.c_str(), start.c_str());
    if (!IsWindowEnabled(session.Dialog()))
        Fail("the dialog is disabled while the error box is up");
    session.Dismiss(box);
    session.ExpectIdle("after the read error");
    session.Browse(kBrowseSave, "");
    session.ExpectText(kSavePath, "", "the save path after a cancelled Browse");
    session.CloseWithDone();
    return 0;
}

// Alt+R from every focus, and the question answered No every way a person
// might: Enter and Space on its default button, the letter N, a click on
// No, Escape.  The script checks the disk afterwards.
int AnsweredNo(const std::string& program, const std::string& image)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseOpen, FullPath(image));
    struct Way {
        const char* name;
        std::function<void(HWND box, HWND focus)> answer;
    };
    const Way ways[] = {
        {"Enter", [](HWND, HWND focus) { PostKey(focus, VK_RETURN); }},
        {"Space", [](HWND, HWND focus) { PostKey(focus, VK_SPACE); }},
        {"N", [](HWND, HWND focus) { PostLetter(focus, 'n'); }},
        {"a click on No", [](HWND box, HWND) { PostMessageA(GetDlgItem(box, IDNO), BM_CLICK, 0, 0); }},
        // Windows leaves a Yes/No box up on Escape; should a platform
        // close it, that answer is not Yes either.
        {"Escape (then a click on No)", [](HWND box, HWND focus) {
             PostKey(focus, VK_ESCAPE);
             if (!WaitUntil([box] { return !IsWindow(box); }, 2000))
                 PostMessageA(GetDlgItem(box, IDNO), BM_CLICK, 0, 0);
         }},
    };
    // Alt+R, the "&Read" group's key that "W&rite" carries too, only moves
    // the focus between the Read group's Browse and Write, from wherever the
    // keyboard is.
    for (int stop : std::initializer_list<int>{kBrowseSave, kSavePath, kBrowseOpen, kOpenPath, kVerify,
                                               IDOK, kStart, kRescue, kWrite, kDriveChooser, kHomepage}) {
        Ask(session.Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(session.Item(stop)), TRUE);
        session.ExpectFocus(stop, "before Alt+R");
        PostAltLetter(session.Item(stop), 'r');
        // The next control with the letter after the focus, round the end.
        const int expected =
            stop == kWrite || stop == kDriveChooser || stop == kHomepage ? kBrowseSave : kWrite;
        session.ExpectFocus(expected, "after Alt+R");
        Sleep(500);
        if (HWND box = FindDialogWindow(session.Process().Id(), kQuestionCaption)) {
            Fail("Alt+R on control %d pressed Write", stop);
            session.Dismiss(box, IDNO);
        }
        if (session.Text(kWrite) != "W&rite")
            Fail("Alt+R on control %d started a write", stop);
    }
    for (const Way& way : ways) {
        session.Press(kWrite);
        HWND box = session.WaitForBox(kQuestionCaption);
        if (box == nullptr)
            return 1;
        ExpectQuestionAbout(box, FullPath(image));
        way.answer(box, GetDlgItem(box, IDNO));
        if (!WaitUntil([box] { return !IsWindow(box); }))
            Fail("%s did not answer the question", way.name);
        Sleep(200);
        session.ExpectIdle(way.name);
        if (session.Text(kStatus) != "")
            Fail("after %s the status reads \"%s\"", way.name, session.Text(kStatus).c_str());
    }
    session.CloseWithDone();
    return 0;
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

// Tab, as the keyboard sends it, until control id has the focus.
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

// Start, Write and Homepage show a dotted rectangle inside their edge while
// the keyboard is on them.
int FocusDrawn(const std::string& program)
{
    Session session;
    if (!session.Open(program))
        return 1;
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
}

std::string Percent(const char* format, int a, int b)
{
    char text[64];
    std::snprintf(text, sizeof text, format, a, b);
    return text;
}

// Starts a read on the stalling drive and checks the dialog while the job
// waits for the drive.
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

int Cancel(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    if (!StartStalledRead(session, image, sectors)) {
        Release(goFile);
        return 1;
    }
    // Cancel: the job stops at its next test of the flag, which the drive
    // holds up; until then the button stays "Cancel" and a further click
    // starts nothing.
    session.Press(kStart);
    Sleep(500);
    session.Press(kStart);
    Sleep(500);
    session.ExpectText(kStart, "Cancel", "the Start button while the job stops");
    session.ExpectEnabled({kBrowseSave, IDOK}, false);
    Release(goFile);
    HWND box = session.WaitForBox("Alert!");
    if (box == nullptr)
        return 1;
    if (Session::BoxText(box) != "Operation Cancelled.")
        Fail("the cancel box says \"%s\"", Session::BoxText(box).c_str());
    session.ExpectTitle("Mirvel");
    session.ExpectText(kStatus, "Ready ", "the status line");
    session.Dismiss(box);
    session.ExpectIdle("after Cancel");
    session.CloseWithDone();
    return 0;
}

// The close box during a job: the dialog stays until the job has ended,
// then closes.
int CloseDuringJob(const std::string& program, const std::string& image, int sectors,
                   const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    if (!StartStalledRead(session, image, sectors)) {
        Release(goFile);
        return 1;
    }
    PostMessageA(session.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Sleep(1000);
    if (!IsWindow(session.Dialog()) || !session.Process().Running())
        Fail("the dialog went away while its job was running");
    Release(goFile);
    session.ExpectBox("Alert!", "Operation Cancelled.");
    const long status = session.Process().WaitForExit();
    if (status != 0)
        Fail("the program did not end with status 0 after the job (%ld)", status);
    return 0;
}

// Stalls mid-read and waits for GO before going on, for pictures.
int Hold(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    StartStalledRead(session, image, sectors);
    Note("holding");
    WaitUntil([&] { return GetFileAttributesA(goFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 600000);
    HWND box = session.WaitForBox("Done");
    if (box != nullptr) {
        if (!IsCompletion(Session::BoxText(box), kReadDone))
            Fail("the Done box says \"%s\"", Session::BoxText(box).c_str());
        session.Dismiss(box);
    }
    session.CloseWithDone();
    return 0;
}

void WaitForGo(const std::string& goFile)
{
    WaitUntil([&] { return GetFileAttributesA(goFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 600000);
    DeleteFileA(goFile.c_str());
}

// The keyboard on Write, held; then Space and the question, held; then No.
int Asking(const std::string& program, const std::string& image, const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseOpen, FullPath(image));
    if (!TabTo(session, kWrite))
        Fail("Tab never reached Write");
    Note("focus");
    WaitForGo(goFile);
    PostKey(session.Item(kWrite), VK_SPACE);
    HWND box = session.WaitForBox(kQuestionCaption);
    if (box == nullptr)
        return 1;
    Note("asking");
    WaitForGo(goFile);
    session.Dismiss(box, IDNO);
    session.CloseWithDone();
    return 0;
}

// A self-extracting image started as Explorer starts a console program:
// with a console of its own, which nobody reads.
int SelfExtractor(const std::string& program, bool agree)
{
    Program sfx;
    if (!sfx.Start(program, CREATE_NEW_CONSOLE))
        return 1;
    HWND question = nullptr;
    WaitUntil([&] {
        question = FindDialogWindow(sfx.Id(), "Mirvel", [](HWND window) { return GetWindow(window, GW_OWNER) == nullptr; });
        return question != nullptr;
    });
    if (question == nullptr) {
        Fail("the self-extracting image asked nothing in a box");
        return 1;
    }
    if (Session::BoxText(question).find("Write now?") == std::string::npos)
        Fail("the question says \"%s\"", Session::BoxText(question).c_str());
    PostMessageA(GetDlgItem(question, agree ? IDYES : IDNO), BM_CLICK, 0, 0);
    const char* caption = agree ? "Done!" : "Not written";
    HWND result = nullptr;
    WaitUntil([&] { return (result = FindDialogWindow(sfx.Id(), caption)) != nullptr; });
    if (result == nullptr) {
        Fail("no box \"%s\" after the answer", caption);
        return 1;
    }
    const std::string text = Session::BoxText(result);
    // The drive is named as a person knows it.
    if (agree ? !IsCompletion(text, "Image Writting Completed") : text != "Nothing was written to A:.")
        Fail("the box \"%s\" says \"%s\"", caption, text.c_str());
    PostMessageA(GetDlgItem(result, IDOK), BM_CLICK, 0, 0);
    const long status = sfx.WaitForExit();
    if (status != (agree ? 0 : 1))
        Fail("the self-extracting image ended with status %ld", status);
    return 0;
}

// --- The drive chooser.

// The list's texts, asked in the wide form: the system carries that one
// across processes whatever form the list keeps.
std::vector<std::string> ComboItems(HWND combo)
{
    std::vector<std::string> items;
    const LRESULT count = Ask(combo, CB_GETCOUNT);
    for (LRESULT i = 0; i < count; ++i) {
        wchar_t wide[MAX_PATH + 64] = {};
        DWORD_PTR length = 0;
        if (Ask(combo, CB_GETLBTEXTLEN, static_cast<WPARAM>(i)) < static_cast<LRESULT>(MAX_PATH + 64))
            SendMessageTimeoutW(combo, CB_GETLBTEXT, static_cast<WPARAM>(i), reinterpret_cast<LPARAM>(wide),
                                SMTO_ABORTIFHUNG, 10000, &length);
        char text[2 * (MAX_PATH + 64)] = {};
        WideCharToMultiByte(CP_ACP, 0, wide, -1, text, sizeof text - 1, nullptr, nullptr);
        items.emplace_back(text);
    }
    return items;
}

std::string ComboSelection(HWND combo)
{
    const LRESULT index = Ask(combo, CB_GETCURSEL);
    const std::vector<std::string> items = ComboItems(combo);
    if (index < 0 || static_cast<std::size_t>(index) >= items.size())
        return "<none>";
    return items[static_cast<std::size_t>(index)];
}

void ExpectSelection(Session& session, const std::string& want, const char* when)
{
    if (!WaitUntil([&] { return ComboSelection(session.Item(kDriveChooser)) == want; }, 10000))
        Fail("%s the drive chooser shows \"%s\", wanted \"%s\"", when,
             ComboSelection(session.Item(kDriveChooser)).c_str(), want.c_str());
}

// A key as the keyboard delivers it to the window with the focus; with Alt
// it is a mnemonic, which the dialog's own message loop handles.
void PressKey(Session& session, UINT key, bool alt = false)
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

// A key as the keyboard gives it: through the system's input to the
// foreground window's thread, which hands it to its focused control, or to
// the active window where no control has the focus.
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

// Escape from the keyboard: on the idle dialog it closes it; during a read
// it stops the job, which says so, and the dialog closes once the job has
// ended, as after the close box.
int EscapeKey(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    {
        Session idle;
        if (!idle.Open(program))
            return 1;
        TypeKey(idle.Dialog(), VK_ESCAPE);
        const long status = idle.Process().WaitForExit();
        if (status != 0)
            Fail("Escape on the idle dialog did not close it with status 0 (%ld)", status);
    }
    Session session;
    if (!session.Open(program))
        return 1;
    if (!StartStalledRead(session, image, sectors)) {
        Release(goFile);
        return 1;
    }
    TypeKey(session.Dialog(), VK_ESCAPE);
    Sleep(1000);
    if (!IsWindow(session.Dialog()) || !session.Process().Running())
        Fail("the dialog went away while its job was running");
    Release(goFile);
    session.ExpectBox("Alert!", "Operation Cancelled.");
    const long status = session.Process().WaitForExit();
    if (status != 0)
        Fail("the program did not end with status 0 after the job (%ld)", status);
    return 0;
}

// The setting the chooser keeps, gone: the tests share one Wine prefix.
void ForgetRememberedDrive()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, "Software\\Mirvel", 0, KEY_SET_VALUE, &key) == ERROR_SUCCESS) {
        RegDeleteValueA(key, "Drive");
        RegCloseKey(key);
    }
}

// The verify box's setting, gone; and read: 1 when there is none.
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

void ReadInto(Session& session, const std::string& image)
{
    session.Browse(kBrowseSave, FullPath(image));
    session.Press(kStart);
    HWND box = session.WaitForBox("Done");
    if (box == nullptr)
        return;
    if (!IsCompletion(Session::BoxText(box), kReadDone))
        Fail("the Done box says \"%s\"", Session::BoxText(box).c_str());
    session.Dismiss(box);
    session.ExpectIdle("after a read");
}

// Drives A: and B: exist as Windows reports floppy drives; B: is chosen from
// the keyboard (Alt+V, Down) and read; the next start shows B: again unless
// --drive says otherwise; "Other..." takes any file through the file
// dialog, and cancelling it keeps the drive.
int Chooser(const std::string& program, const std::string& image, const std::string& otherFile)
{
    ForgetRememberedDrive();
    {
        Session session;
        if (!session.Open(program))
            return 1;
        HWND combo = session.Item(kDriveChooser);
        const std::vector<std::string> want = {"A: (floppy drive)", "B: (floppy drive)", "Other..."};
        if (ComboItems(combo) != want) {
            std::string got;
            for (const std::string& item : ComboItems(combo))
                got += "\"" + item + "\" ";
            Fail("the drive chooser lists %s", got.c_str());
        }
        ExpectSelection(session, "A: (floppy drive)", "at the start");
        PressKey(session, 'v', true);
        session.ExpectFocus(kDriveChooser, "after Alt+V");
        PressKey(session, VK_DOWN);
        ExpectSelection(session, "B: (floppy drive)", "after Down");
        if (!WaitUntil([] { return RememberedDrive() == "\\\\.\\B:"; }, 10000))
            Fail("the choice of B: is not remembered: \"%s\"", RememberedDrive().c_str());
        ReadInto(session, image);
        session.CloseWithDone();
    }
    {
        Session session;
        if (!session.Open(program))
            return 1;
        ExpectSelection(session, "B: (floppy drive)", "after a restart");
        // "Other...", cancelled: the drive stays B:.
        session.ExpectEnabled({kDriveChooser}, true);
        PressKey(session, 'v', true);
        session.ExpectFocus(kDriveChooser, "after Alt+V");
        PressKey(session, VK_END);
        session.AnswerFileDialog("", -1, false);
        ExpectSelection(session, "B: (floppy drive)", "after a cancelled Other...");
        // "Other..." with a file: the file is the drive.
        PressKey(session, VK_END);
        session.AnswerFileDialog(FullPath(otherFile), -1, false);
        ExpectSelection(session, FullPath(otherFile), "after Other...");
        session.CloseWithDone();
    }
    {
        Session session;
        if (!session.Open(program + " --drive a:"))
            return 1;
        ExpectSelection(session, "A: (floppy drive)", "with --drive a:");
        session.CloseWithDone();
    }
    if (RememberedDrive() != FullPath(otherFile))
        Fail("the remembered drive is \"%s\", wanted the file", RememberedDrive().c_str());
    ForgetRememberedDrive();
    return 0;
}

int HoldChooser(const std::string& program, const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    PressKey(session, 'v', true);
    session.ExpectFocus(kDriveChooser, "after Alt+V");
    PressKey(session, VK_F4);
    if (!WaitUntil([&] { return Ask(session.Item(kDriveChooser), CB_GETDROPPEDSTATE) != 0; }, 10000))
        Fail("F4 did not drop the drive list down");
    Note("holding");
    WaitUntil([&] { return GetFileAttributesA(goFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 600000);
    PressKey(session, VK_ESCAPE);
    session.CloseWithDone();
    return 0;
}

// The places the keyboard can be in the idle dialog, in tab order (the
// Compressed box is hidden).
const int kTabStops[] = {kBrowseSave, kSavePath, kBrowseOpen, kOpenPath, kVerify,      IDOK,
                         kStart,      kRescue,   kWrite,      kDriveChooser, kHomepage};

// The letters of the captions' mnemonics, each once.
std::string MnemonicLetters()
{
    std::string letters;
    for (const ExpectedControl& control : kTemplate) {
        const char* amp = control.text != nullptr ? std::strchr(control.text, '&') : nullptr;
        if (amp == nullptr || amp[1] == '\0')
            continue;
        const char letter = static_cast<char>(std::toupper(static_cast<unsigned char>(amp[1])));
        if (letters.find(letter) == std::string::npos)
            letters += letter;
    }
    return letters;
}

// Chooses image for the Write group and, unless empty, readImage for the
// Read group, where they are not chosen already.
void ChooseImages(Session& session, const std::string& image, const std::string& readImage)
{
    if (!readImage.empty() && session.Text(kSavePath) != FullPath(readImage))
        session.Browse(kBrowseSave, FullPath(readImage));
    if (session.Text(kOpenPath) != FullPath(image))
        session.Browse(kBrowseOpen, FullPath(image));
}

// Opens the dialog with image chosen for the Write group (and readImage
// for the Read group, unless empty).
std::unique_ptr<Session> OpenWithImage(const std::string& program, const std::string& image,
                                       const std::string& readImage = {})
{
    auto session = std::make_unique<Session>();
    if (!session->Open(program))
        return nullptr;
    ChooseImages(*session, image, readImage);
    return session;
}

const char* const kReplaceCaption = "Replace the Image?";

// What came of a key: the question before a write or before a read
// replaces the Read group's file was asked (and answered No), a rescue was
// refused (the Read group's file has no map to go on from), the empty
// path's box came, or the dialog closed.  Message boxes and file dialogs
// the key opened are closed: the empty path's box and the refusal with OK,
// a file dialog cancelled, the window of a refused rescue.
struct KeyOutcome {
    bool asked = false;
    bool replaceAsked = false;
    bool rescueRefused = false;
    bool emptyPath = false;
    bool closed = false;
};

KeyOutcome SettleAfterKey(Session& session)
{
    KeyOutcome outcome;
    const DWORD pid = session.Process().Id();
    const ULONGLONG until = GetTickCount64() + 800;
    // A job (the refused rescue) ends before the key is taken as settled.
    const auto busy = [&] {
        return session.Text(kStart) != "&Start" || !IsWindowEnabled(session.Item(kRescue));
    };
    const ULONGLONG cap = GetTickCount64() + g_timeoutMs;
    while (GetTickCount64() < until || (busy() && GetTickCount64() < cap)) {
        if (!session.Process().Running()) {
            outcome.closed = true;
            return outcome;
        }
        if (HWND box = FindDialogWindow(pid, kQuestionCaption)) {
            outcome.asked = true;
            session.Dismiss(box, IDNO);
        } else if (HWND replace = FindDialogWindow(pid, kReplaceCaption)) {
            outcome.replaceAsked = true;
            session.Dismiss(replace, IDNO);
        } else if (HWND refusal = FindDialogWindow(pid, "Rescue")) {
            outcome.rescueRefused = Session::BoxText(refusal).rfind("Unable to rescue the disk.", 0) == 0;
            session.Dismiss(refusal);
        } else if (HWND error = FindDialogWindow(pid, "Error")) {
            outcome.emptyPath = Session::BoxText(error) == "Please Select a path first!";
            session.Dismiss(error);
        } else if (session.FileDialog() != nullptr) {
            session.AnswerFileDialog("", -1, true);
        }
        Sleep(50);
    }
    if (session.Process().Running() && session.Text(kWrite) != "W&rite")
        Fail("a write started without the question");
    if (HWND rescue = FindRescueWindow(pid)) {
        if (!outcome.rescueRefused)
            Fail("a rescue window opened without its rescue being refused");
        PostMessageA(rescue, WM_CLOSE, 0, 0);
        WaitUntil([rescue] { return !IsWindowVisible(rescue); }, 10000);
    }
    return outcome;
}

// Enter, Space and every mnemonic with Alt, from every place the keyboard
// can be in the idle dialog with an image chosen for the Write group and
// an existing file (without a map) for the Read group: no key writes or
// replaces the file without its question, each question comes exactly
// where the key presses Write or Start, and it is answered No.  A key that
// closes the dialog (Enter on a field or on "&Done", Alt+D) is followed by
// a fresh start; one that opened a file dialog, which was cancelled, by
// choosing the images again.  Enter and Space on Homepage open its page in
// a browser and are left out.  "Resc&ue" (Alt+U from anywhere, Enter and
// Space on it) is refused, as the file has no map to go on from.  The
// script checks the disk and the file afterwards.
int Sweep(const std::string& program, const std::string& image, const std::string& kept)
{
    struct SweepKey {
        std::string name;
        UINT key;
        bool alt;
    };
    std::vector<SweepKey> keys = {{"Enter", VK_RETURN, false}, {"Space", VK_SPACE, false}};
    for (char letter : MnemonicLetters())
        keys.push_back({std::string("Alt+") + letter, static_cast<UINT>(letter), true});
    std::unique_ptr<Session> session = OpenWithImage(program, image, kept);
    if (!session)
        return 1;
    for (int stop : kTabStops) {
        for (const SweepKey& key : keys) {
            if (stop == kHomepage && !key.alt)
                continue;
            if (session->Process().Running())
                ChooseImages(*session, image, kept);
            else if (!(session = OpenWithImage(program, image, kept)))
                return 1;
            HWND focus = session->Item(stop);
            Ask(session->Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(focus), TRUE);
            session->ExpectFocus(stop, ("before " + key.name).c_str());
            if (key.alt)
                PostAltLetter(focus, static_cast<char>(key.key));
            else
                PostKey(focus, key.key);
            const KeyOutcome outcome = SettleAfterKey(*session);
            const bool pressesWrite = stop == kWrite && !key.alt;
            if (outcome.asked != pressesWrite)
                Fail("%s on control %d %s", key.name.c_str(), stop,
                     outcome.asked ? "asked to write" : "did not ask before writing");
            const bool pressesStart = key.alt ? key.key == 'S' : stop == kStart;
            if (outcome.replaceAsked != pressesStart)
                Fail("%s on control %d %s", key.name.c_str(), stop,
                     outcome.replaceAsked ? "asked to replace the file" : "did not ask before replacing the file");
            const bool pressesRescue = key.alt ? key.key == 'U' : stop == kRescue;
            if (pressesRescue != outcome.rescueRefused)
                Fail("%s on control %d %s", key.name.c_str(), stop,
                     pressesRescue ? "did not press Rescue" : "pressed Rescue");
            if (outcome.closed && session->Process().WaitForExit() != 0)
                Fail("%s on control %d ended the program abnormally", key.name.c_str(), stop);
        }
    }
    if (session->Process().Running())
        session->CloseWithDone();
    ForgetVerifySetting();
    return 0;
}

// The Write group's verify box, checked at the start: cleared with Alt+E,
// the next write trusts the drive (the status line never says it is
// verifying) and the choice is in the registry for the next start; checked
// again with Space, a write reads the disk back.
int Verify(const std::string& program, const std::string& image)
{
    ForgetVerifySetting();
    struct Round {
        LRESULT atStart;
        UINT key;  // 'E' with Alt, or Space
        LRESULT after;
        DWORD remembered;
    };
    const Round rounds[] = {{BST_CHECKED, 'E', BST_UNCHECKED, 0}, {BST_UNCHECKED, VK_SPACE, BST_CHECKED, 1}};
    for (const Round& round : rounds) {
        std::unique_ptr<Session> session = OpenWithImage(program, image);
        if (!session)
            return 1;
        HWND box = session->Item(kVerify);
        if (Ask(box, BM_GETCHECK) != round.atStart)
            Fail("the verify box is %s at the start", round.atStart == BST_CHECKED ? "clear" : "checked");
        if (round.key == 'E') {
            PostAltLetter(session->FocusedWindow(), 'e');
        } else {
            Ask(session->Dialog(), WM_NEXTDLGCTL, reinterpret_cast<WPARAM>(box), TRUE);
            session->ExpectFocus(kVerify, "before Space");
            PostKey(box, VK_SPACE);
        }
        if (!WaitUntil([&] { return Ask(box, BM_GETCHECK) == round.after; }, 10000))
            Fail("the key left the verify box as it was");
        if (!WaitUntil([&] { return VerifySetting() == round.remembered; }, 10000))
            Fail("the registry keeps Verify = %lu, wanted %lu", VerifySetting(), round.remembered);
        session->Press(kWrite);
        HWND question = session->WaitForBox(kQuestionCaption);
        if (question == nullptr)
            return 1;
        session->Dismiss(question, IDYES);
        // The status line says so while the disk is read back.
        bool sawVerifying = false;
        HWND done = nullptr;
        WaitUntil([&] {
            for (int i = 0; i < 20 && done == nullptr; ++i) {
                sawVerifying |= session->Text(kStatus).rfind("Verifying", 0) == 0;
                done = FindDialogWindow(session->Process().Id(), "Done!");
                Sleep(2);
            }
            return done != nullptr;
        });
        if (done == nullptr) {
            Fail("no Done! box after the write");
            return 1;
        }
        const bool verified = round.after == BST_CHECKED;
        if (sawVerifying != verified)
            Fail("a write %s the verify box %s the disk back", verified ? "with" : "without",
                 sawVerifying ? "read" : "did not read");
        if (!IsCompletion(Session::BoxText(done), "Image Writting Completed"))
            Fail("the Done! box says \"%s\"", Session::BoxText(done).c_str());
        session->Dismiss(done);
        session->ExpectIdle("after a write");
        session->CloseWithDone();
    }
    std::unique_ptr<Session> session = OpenWithImage(program, image);
    if (!session)
        return 1;
    if (Ask(session->Item(kVerify), BM_GETCHECK) != BST_CHECKED)
        Fail("the verify box is clear after a restart");
    session->CloseWithDone();
    ForgetVerifySetting();
    return 0;
}

// --- Rescues from the dialog.

// Waits for the rescue window to show and then for its rescue to end (its
// report in place, Stop back to Close); returns the window, or nullptr.
HWND WaitForRescueEnd(Session& session)
{
    HWND window = nullptr;
    if (!WaitUntil([&] { return (window = FindRescueWindow(session.Process().Id())) != nullptr; })) {
        Fail("no rescue window appeared; title \"%s\", status \"%s\"", TextOf(session.Dialog()).c_str(),
             session.Text(kStatus).c_str());
        return nullptr;
    }
    if (GetWindow(window, GW_OWNER) != session.Dialog())
        Fail("the rescue window is not owned by the dialog");
    HWND report = GetDlgItem(window, kRescueReport);
    if (!WaitUntil([&] { return LongTextOf(report).rfind("Rescued ", 0) == 0 &&
                                TextOf(GetDlgItem(window, kRescueClose)) == "&Close"; })) {
        Fail("the rescue did not end: its report says \"%s\"", LongTextOf(report).c_str());
        return nullptr;
    }
    return window;
}

// The sector numbers a report lists as not rescued ("  sector N (...").
std::vector<int> SectorsListed(const std::string& report)
{
    std::vector<int> sectors;
    const std::string mark = "\n  sector ";
    for (std::size_t at = report.find(mark); at != std::string::npos; at = report.find(mark, at + 1))
        sectors.push_back(std::atoi(report.c_str() + at + mark.size()));
    return sectors;
}

// What a window shows on the screen, 0x00RRGGBB a pixel, row by row: the
// window must be on top.
struct ScreenPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;
    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y * width + x)]; }
};

ScreenPicture Capture(HWND window)
{
    ScreenPicture picture;
    RECT client{};
    GetClientRect(window, &client);
    picture.width = client.right;
    picture.height = client.bottom;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof info.bmiHeader;
    info.bmiHeader.biWidth = picture.width;
    info.bmiHeader.biHeight = -picture.height;
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    // From the screen itself: another process's window keeps its pixels to
    // itself.
    POINT origin{0, 0};
    ClientToScreen(window, &origin);
    HDC screen = GetDC(nullptr);
    HDC memory = CreateCompatibleDC(screen);
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection(screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (bitmap != nullptr && bits != nullptr) {
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, picture.width, picture.height, screen, origin.x, origin.y, SRCCOPY);
        GdiFlush();
        const auto* first = static_cast<const std::uint32_t*>(bits);
        picture.pixels.assign(first, first + picture.width * picture.height);
        SelectObject(memory, previous);
        DeleteObject(bitmap);
    }
    DeleteDC(memory);
    ReleaseDC(nullptr, screen);
    return picture;
}

// The middles of the areas of one colour in the picture, each area its
// pixels that touch (a cell, or the legend's swatch).
std::vector<POINT> AreasOfColor(const ScreenPicture& picture, std::uint32_t color)
{
    std::vector<POINT> middles;
    std::vector<bool> seen(picture.pixels.size(), false);
    for (int y = 0; y < picture.height; ++y)
        for (int x = 0; x < picture.width; ++x) {
            const std::size_t at = static_cast<std::size_t>(y * picture.width + x);
            if (seen[at] || (picture.pixels[at] & 0xFFFFFF) != color)
                continue;
            LONG left = x, right = x, top = y, bottom = y;
            std::vector<POINT> todo{{x, y}};
            seen[at] = true;
            while (!todo.empty()) {
                const POINT p = todo.back();
                todo.pop_back();
                left = std::min(left, p.x), right = std::max(right, p.x);
                top = std::min(top, p.y), bottom = std::max(bottom, p.y);
                for (const POINT n : {POINT{p.x + 1, p.y}, POINT{p.x - 1, p.y}, POINT{p.x, p.y + 1},
                                      POINT{p.x, p.y - 1}}) {
                    if (n.x < 0 || n.y < 0 || n.x >= picture.width || n.y >= picture.height)
                        continue;
                    const std::size_t next = static_cast<std::size_t>(n.y * picture.width + n.x);
                    if (!seen[next] && (picture.pixels[next] & 0xFFFFFF) == color) {
                        seen[next] = true;
                        todo.push_back(n);
                    }
                }
            }
            middles.push_back({(left + right) / 2, (top + bottom) / 2});
        }
    return middles;
}

// The sector the window names with the mouse at a point of its map ("Sector
// N: ..." under the picture); -1 where it names none.  The mouse goes
// away from the picture first, so that a name still there from before is
// not taken; a move the window system did not pass on is tried again, a
// pixel over.
int SectorUnderMouse(HWND window, HWND map, POINT point)
{
    HWND line = GetDlgItem(window, kRescueSector);
    for (int attempt = 0; attempt < 3; ++attempt) {
        POINT away{attempt, attempt};
        ClientToScreen(map, &away);
        SetCursorPos(away.x, away.y);
        if (!WaitUntil([line] { return TextOf(line).rfind("Sector ", 0) != 0; }, 1000))
            continue;
        POINT on{point.x + attempt % 2, point.y};
        ClientToScreen(map, &on);
        SetCursorPos(on.x, on.y);
        if (WaitUntil([line] { return TextOf(line).rfind("Sector ", 0) == 0; }, 1500))
            return std::atoi(TextOf(line).c_str() + 7);
    }
    return -1;
}

// Every cell drawn as unreadable, found on the screen and named by the
// window under the mouse, is a sector the report lists, and every listed
// sector is drawn so: the picture shows the damage where the map says.
void ExpectPictureShowsTheListedSectors(HWND window, const std::string& report)
{
    std::vector<int> listed = SectorsListed(report);
    HWND map = GetDlgItem(window, kRescueMap);
    SetForegroundWindow(window);
    Sleep(500);
    constexpr std::uint32_t kUnreadable = 0xD22323;  // the picture's red, RGB(210, 35, 35)
    std::vector<int> drawn;
    const ScreenPicture picture = Capture(map);
    for (const POINT middle : AreasOfColor(picture, kUnreadable)) {
        const int sector = SectorUnderMouse(window, map, middle);
        if (sector >= 0)  // else the legend's swatch
            drawn.push_back(sector);
    }
    POINT away{0, 0};
    ClientToScreen(map, &away);
    SetCursorPos(away.x, away.y);
    std::sort(listed.begin(), listed.end());
    std::sort(drawn.begin(), drawn.end());
    if (drawn != listed) {
        std::string text;
        for (const int n : drawn)
            text += " " + std::to_string(n);
        Fail("the picture shows as unreadable the sectors%s, not the %zu the report lists", text.c_str(),
             listed.size());
    }
}

// The ended rescue's window reports `rescued` of the disk's sectors and the
// map beside image, its picture shows the sectors not rescued where the
// report lists them, and it holds the keyboard; Escape closes it, and the
// dialog is idle with the keyboard on Rescue.
void ExpectRescueReport(Session& session, HWND window, const std::string& image, const std::string& rescued)
{
    const std::string report = LongTextOf(GetDlgItem(window, kRescueReport));
    Note(("report: " + report).c_str());
    if (report.rfind("Rescued " + rescued + " of 2,880 sectors", 0) != 0)
        Fail("the report begins \"%s\", wanted \"Rescued %s of 2,880 sectors\"",
             report.substr(0, report.find('\n')).c_str(), rescued.c_str());
    if (report.find("Map: " + FullPath(image) + ".map") == std::string::npos)
        Fail("the report does not name the map %s.map", FullPath(image).c_str());
    ExpectPictureShowsTheListedSectors(window, report);
    HWND focus = nullptr;
    if (!WaitUntil([&] { return IsChild(window, focus = session.FocusedWindow()) != FALSE; }, 10000)) {
        Fail("the ended rescue's window does not have the keyboard");
        return;
    }
    PostKey(focus, VK_ESCAPE);
    if (!WaitUntil([window] { return IsWindowVisible(window) == FALSE; }, 10000))
        Fail("Escape did not close the rescue window");
    session.ExpectIdle("after the rescue");
    session.ExpectFocus(kRescue, "after the rescue");
}

// A rescue by keyboard alone: Space on the Read group's Browse (where the
// keyboard starts), the path typed into the file dialog, Alt+U.  The
// script checks the image and its map.
int RescueByKeyboard(const std::string& program, const std::string& image)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.ExpectFocus(kBrowseSave, "at the start");
    PressKey(session, VK_SPACE);
    session.AnswerFileDialog(FullPath(image));
    session.ExpectText(kSavePath, FullPath(image), "the save path");
    session.ExpectFocus(kBrowseSave, "after Browse");
    PressKey(session, 'u', true);
    HWND window = WaitForRescueEnd(session);
    if (window == nullptr)
        return 1;
    ExpectRescueReport(session, window, image, "2,877");
    session.CloseWithDone();
    return 0;
}

// Start on a damaged drive: the read stops at a bad sector and offers to
// go on as a rescue, with No as its default; Y answers Yes, and the rescue
// keeps the sectors read and goes on to the end of the disk.  No plain
// read's error follows.
int OfferYes(const std::string& program, const std::string& image)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseSave, FullPath(image));
    PressKey(session, 's', true);
    HWND offer = session.WaitForBox(kErrorCaption);
    if (offer == nullptr)
        return 1;
    const std::string question = Session::BoxText(offer);
    if (question.find(kOfferQuestion) == std::string::npos)
        Fail("the offer of a rescue says \"%s\"", question.c_str());
    ExpectNoByDefault(offer, "the offer of a rescue");
    GUITHREADINFO info{};
    info.cbSize = sizeof info;
    GetGUIThreadInfo(GetWindowThreadProcessId(offer, nullptr), &info);
    PostLetter(info.hwndFocus, 'y');
    if (!WaitUntil([offer] { return !IsWindow(offer); }))
        Fail("Y did not answer the offer");
    HWND window = WaitForRescueEnd(session);
    if (window == nullptr)
        return 1;
    if (FindDialogWindow(session.Process().Id(), kErrorCaption) != nullptr)
        Fail("the read's error box came after Yes");
    ExpectRescueReport(session, window, image, "2,877");
    session.CloseWithDone();
    return 0;
}

// While the question before a resume is asked, and after its No, the
// rescue window shows the image's map as it is, to look at: no rescue
// runs in it.
void ExpectMapShown(Session& session, const std::string& image)
{
    HWND window = FindRescueWindow(session.Process().Id());
    if (window == nullptr) {
        Fail("the map of %s was not shown", image.c_str());
        return;
    }
    const std::string title = TextOf(window);
    const std::string status = TextOf(GetDlgItem(window, kRescueStatus));
    if (title != "Rescue map - " + image || status.find(" of 2880 sectors rescued, ") == std::string::npos ||
        TextOf(GetDlgItem(window, kRescueClose)) != "&Close")
        Fail("the window does not show the map: title \"%s\", status \"%s\"", title.c_str(),
             status.c_str());
}

// Rescue into an image whose map is there: the question says the rescue
// goes on from the map; the window shows the map; No (Enter, its default) starts nothing, Y resumes.
int ResumeRescue(const std::string& program, const std::string& image)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseSave, FullPath(image));
    for (const char answer : {'n', 'y'}) {
        PressKey(session, 'u', true);
        HWND box = session.WaitForBox("Rescue");
        if (box == nullptr)
            return 1;
        const std::string question = Session::BoxText(box);
        if (question.find("Resume the rescue?") == std::string::npos ||
            question.find(FullPath(image) + ".map") == std::string::npos)
            Fail("the question before a resume says \"%s\"", question.c_str());
        ExpectNoByDefault(box, "the question before a resume");
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
        if (answer == 'n')
            PostKey(info.hwndFocus, VK_RETURN);
        else
            PostLetter(info.hwndFocus, 'y');
        if (!WaitUntil([box] { return !IsWindow(box); }))
            Fail("the question before a resume did not close");
        if (answer == 'n') {
            Sleep(1000);
            ExpectMapShown(session, image);
            session.ExpectIdle("after No to a resume");
        }
    }
    // The window leaves the map it showed for the rescue that goes on.
    if (!WaitUntil([&] {
            HWND shown = FindRescueWindow(session.Process().Id());
            return shown != nullptr && TextOf(shown).rfind("Rescue map - ", 0) != 0;
        }))
        Fail("Y to the question before a resume started no rescue");
    HWND window = WaitForRescueEnd(session);
    if (window == nullptr)
        return 1;
    ExpectRescueReport(session, window, image, "2,880");
    session.CloseWithDone();
    return 0;
}

// The dialog's close box while a rescue waits for the drive: the rescue
// stops, keeping what it read (the script checks the image and map), and
// the dialog closes once it has ended.
int CloseDuringRescue(const std::string& program, const std::string& image, int sectors,
                      const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseSave, FullPath(image));
    PressKey(session, 'u', true);
    // The rescue window's status line counts the sectors rescued.
    const std::string reached = std::to_string(sectors) + " of 2880 sectors rescued";
    HWND window = nullptr;
    if (!WaitUntil([&] { return (window = FindRescueWindow(session.Process().Id())) != nullptr &&
                                session.Text(kStart) == "Cancel" &&
                                TextOf(GetDlgItem(window, kRescueStatus)).find(reached) != std::string::npos; })) {
        Fail("no rescue reached the stall after Alt+U: its status reads \"%s\"",
             window != nullptr ? TextOf(GetDlgItem(window, kRescueStatus)).c_str() : "");
        Release(goFile);
        return 1;
    }
    session.ExpectEnabled({kRescue, IDOK, kBrowseSave}, false);
    if (!WaitUntil([&] { return session.FocusedWindow() == GetDlgItem(window, kRescueClose); }, 10000))
        Fail("the rescue window's Stop does not have the keyboard mid-rescue");
    PostMessageA(session.Dialog(), WM_SYSCOMMAND, SC_CLOSE, 0);
    Sleep(1000);
    if (!IsWindow(session.Dialog()) || !session.Process().Running())
        Fail("the dialog went away while its rescue was running");
    Release(goFile);
    session.ExpectBox("Alert!", "Operation Cancelled.");
    const long status = session.Process().WaitForExit();
    if (status != 0)
        Fail("the program did not end with status 0 after the rescue (%ld)", status);
    return 0;
}

// A rescue started by keyboard on a drive that holds it up: the window is
// held mid-rescue until GO exists, then at its end until GO exists again
// (screenshots).
int HoldRescue(const std::string& program, const std::string& image, const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseSave, FullPath(image));
    PressKey(session, 'u', true);
    if (!WaitUntil([&] { return FindRescueWindow(session.Process().Id()) != nullptr; }))
        Fail("no rescue window appeared");
    Sleep(2000);
    Note("rescuing");
    // The drive holds every transfer past the stall while GO is missing.
    WaitUntil([&] { return GetFileAttributesA(goFile.c_str()) != INVALID_FILE_ATTRIBUTES; }, 600000);
    HWND window = WaitForRescueEnd(session);
    Note("ended");
    WaitForGo(goFile + ".end");
    if (window != nullptr)
        PostMessageA(window, WM_CLOSE, 0, 0);
    session.CloseWithDone();
    return 0;
}

// --- The questions and the keyboard around a job.

// Start over the existing image: the question names the file and drive A:,
// with No as its default, focused answer.  "no": answered No every way a
// person might (Enter, Space, N, a click on No, Escape) and nothing is
// read; "yes": Y, and the read replaces the file.  The script checks it.
int Replace(const std::string& program, const std::string& image, bool yes)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseSave, FullPath(image));
    const std::string expected = "The file\n" + FullPath(image) +
                                 "\nexists already.\n\nReplace it with an image of the disk in drive A:?";
    const std::vector<std::pair<const char*, UINT>> noKeys = {
        {"Enter", VK_RETURN}, {"Space", VK_SPACE}, {"N", 'N'}, {"a click on No", 0}, {"Escape", VK_ESCAPE}};
    const std::vector<std::pair<const char*, UINT>> yesKeys = {{"Y", 'Y'}};
    for (const auto& [name, key] : yes ? yesKeys : noKeys) {
        session.Press(kStart);
        HWND box = session.WaitForBox(kReplaceCaption);
        if (box == nullptr)
            return 1;
        if (Session::BoxText(box) != expected)
            Fail("the question says \"%s\", wanted \"%s\"", Session::BoxText(box).c_str(), expected.c_str());
        ExpectNoByDefault(box, "the question before a file is replaced");
        HWND no = GetDlgItem(box, IDNO);
        if (key == 0)
            PostMessageA(no, BM_CLICK, 0, 0);
        else if (key == 'N' || key == 'Y')
            PostLetter(no, static_cast<char>(key));
        else
            PostKey(no, key);
        // Windows leaves a Yes/No box up on Escape; should a platform
        // close it, that answer is not Yes either.
        if (key == VK_ESCAPE && !WaitUntil([box] { return !IsWindow(box); }, 2000))
            PostMessageA(no, BM_CLICK, 0, 0);
        if (!WaitUntil([box] { return !IsWindow(box); }))
            Fail("%s did not answer the question", name);
        if (yes)
            break;
        Sleep(300);
        if (session.Text(kStart) != "&Start" || session.Text(kStatus) != "")
            Fail("after %s a read started: Start \"%s\", status \"%s\"", name, session.Text(kStart).c_str(),
                 session.Text(kStatus).c_str());
        session.ExpectIdle(name);
        // A click on Start gives it the keyboard, as a click on any button.
        session.ExpectFocus(kStart, ("after " + std::string(name)).c_str());
    }
    if (yes) {
        HWND done = session.WaitForBox("Done");
        if (done == nullptr)
            return 1;
        if (!IsCompletion(Session::BoxText(done), kReadDone))
            Fail("the Done box says \"%s\"", Session::BoxText(done).c_str());
        session.Dismiss(done);
        session.ExpectIdle("after the read");
    }
    session.CloseWithDone();
    return 0;
}

// A read started by Alt+S from the Read group's Browse, which the launch
// disables: the keyboard moves to Start, now Cancel, and a real Space from
// the keyboard while the drive holds the read up cancels it (on Homepage
// it would open a web page and let the read run on).
int BusyFocus(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Browse(kBrowseSave, FullPath(image));
    PostAltLetter(session.Item(kBrowseSave), 's');
    if (!WaitUntil([&] { return session.ProgressPosition() == sectors; })) {
        Fail("the read did not reach the stall: progress %d", session.ProgressPosition());
        Release(goFile);
        return 1;
    }
    session.ExpectText(kStart, "Cancel", "the Start button");
    session.ExpectFocus(kStart, "mid-read");
    TypeKey(session.Dialog(), VK_SPACE);
    Sleep(500);
    Release(goFile);
    session.ExpectBox("Alert!", "Operation Cancelled.");
    session.ExpectIdle("after the cancel");
    session.ExpectFocus(kStart, "after the cancel");
    session.CloseWithDone();
    return 0;
}

// The Write group's Browse opens the system's open dialog: it lists every
// image kind and all files, refuses a name that is not there (it stays
// open, saying so in a box of its own), and takes an image of any name,
// which Write then puts on the disk (the script compares).
int OpenBrowse(const std::string& program, const std::string& image, const std::string& missing)
{
    Session session;
    if (!session.Open(program))
        return 1;
    session.Press(kBrowseOpen);
    HWND fileDialog = session.WaitForFileDialog();
    if (fileDialog == nullptr)
        return 1;
    if (TextOf(fileDialog) != kOpenDialogCaption)
        Fail("the Write group's file dialog is \"%s\", not the open dialog", TextOf(fileDialog).c_str());
    const std::vector<std::string> types = ComboItems(GetDlgItem(fileDialog, kFileTypeList));
    if (types.empty() || types.back() != "All files (*)" || types.front().find("*.vfd") == std::string::npos ||
        types.front().find("*.exe") == std::string::npos)
        Fail("the file dialog lists %zu types, from \"%s\" to \"%s\"", types.size(),
             types.empty() ? "" : types.front().c_str(), types.empty() ? "" : types.back().c_str());
    Ask(GetDlgItem(fileDialog, kFileNameField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FullPath(missing).c_str()));
    PostMessageA(fileDialog, WM_COMMAND, IDOK, 0);
    HWND refusal = nullptr;
    WaitUntil([&] { return (refusal = FindOwnedDialog(fileDialog)) != nullptr || !IsWindow(fileDialog); });
    if (!IsWindow(fileDialog)) {
        Fail("the open dialog took %s, which is not there; the field reads \"%s\"", missing.c_str(),
             session.Text(kOpenPath).c_str());
        return 1;
    }
    if (refusal == nullptr) {
        Fail("the open dialog said nothing of %s", missing.c_str());
    } else {
        Note(("refused: " + Session::BoxText(refusal)).c_str());
        session.Dismiss(refusal);
    }
    Ask(GetDlgItem(fileDialog, kFileNameField), WM_SETTEXT, 0, reinterpret_cast<LPARAM>(FullPath(image).c_str()));
    PostMessageA(fileDialog, WM_COMMAND, IDOK, 0);
    if (!WaitUntil([fileDialog] { return !IsWindow(fileDialog); }))
        Fail("the open dialog did not take %s", image.c_str());
    session.ExpectText(kOpenPath, FullPath(image), "the open path");
    session.Press(kWrite);
    HWND question = session.WaitForBox(kQuestionCaption);
    if (question == nullptr)
        return 1;
    session.Dismiss(question, IDYES);
    HWND done = session.WaitForBox("Done!");
    if (done == nullptr)
        return 1;
    if (!IsCompletion(Session::BoxText(done), "Image Writting Completed"))
        Fail("the Done! box says \"%s\"", Session::BoxText(done).c_str());
    session.Dismiss(done);
    session.ExpectIdle("after the write");
    session.CloseWithDone();
    return 0;
}

// Where a Browse's file dialog opens: the stand-in shows the folder the
// program asked for; the system's own dialog shows it by where a bare name
// typed there lands.  Expects the dialog up to open in folder, and answers
// it with name (a bare name, typed into the system's dialog as such) or
// cancels it (name empty).
void ExpectOpensIn(Session& session, const std::string& folder, const std::string& name)
{
    HWND fileDialog = session.WaitForFileDialog();
    if (fileDialog == nullptr)
        return;
    HWND shownFolder = GetDlgItem(fileDialog, kStandInFolder);
    if (shownFolder != nullptr && TextOf(shownFolder) != folder)
        Fail("the file dialog opens in \"%s\", wanted \"%s\"", TextOf(shownFolder).c_str(), folder.c_str());
    if (name.empty())
        session.AnswerFileDialog("");
    else
        session.AnswerFileDialog(shownFolder != nullptr ? folder + "\\" + name : name);
    WaitUntil([&] { return IsWindowEnabled(session.Item(kBrowseSave)) != FALSE; }, 10000);
}

// The Read group's Browse opens in the start directory, then in the folder
// of the image it chose; "Other..." choosing a drive elsewhere changes
// that in no way; cancelled (the field empty), it opens where the last
// image was chosen; so does the Write group's.
int Folders(const std::string& program, const std::string& driveFile)
{
    ForgetRememberedDrive();
    CreateDirectoryA("images", nullptr);
    Session session;
    if (!session.Open(program))
        return 1;
    const std::string start = FullPath(".");
    const std::string images = FullPath("images");
    session.Press(kBrowseSave);
    ExpectOpensIn(session, start.substr(0, start.size() - (start.back() == '\\' ? 1 : 0)), "");
    session.Press(kBrowseSave);
    session.AnswerFileDialog(FullPath("images\\first.img"));
    session.ExpectText(kSavePath, FullPath("images\\first.img"), "the save path");

    PressKey(session, 'v', true);
    session.ExpectFocus(kDriveChooser, "after Alt+V");
    PressKey(session, VK_END);
    session.AnswerFileDialog(FullPath(driveFile), -1, false);
    ExpectSelection(session, FullPath(driveFile), "after Other...");

    session.Press(kBrowseSave);
    ExpectOpensIn(session, images, "second.img");
    session.ExpectText(kSavePath, FullPath("images\\second.img"), "the save path");
    session.Press(kBrowseSave);
    ExpectOpensIn(session, images, "");
    session.ExpectText(kSavePath, "", "the save path after a cancelled Browse");
    session.Press(kBrowseSave);
    ExpectOpensIn(session, images, "third.img");
    session.ExpectText(kSavePath, FullPath("images\\third.img"), "the save path");
    session.Press(kBrowseOpen);
    ExpectOpensIn(session, images, "");
    session.CloseWithDone();
    ForgetRememberedDrive();
    return 0;
}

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
    const std::string program = argv[2];
    int status = 2;
    if (scenario == "idle" && argc == 3)
        status = Idle(program);
    else if (scenario == "kinds" && argc == 3)
        status = Kinds(program);
    else if (scenario == "read" && argc >= 4)
        status = Read(program, std::vector<std::string>(argv + 3, argv + argc));
    else if (scenario == "write" && argc == 4)
        status = Write(program, argv[3]);
    else if (scenario == "no" && argc == 4)
        status = AnsweredNo(program, argv[3]);
    else if (scenario == "focus" && argc == 3)
        status = FocusDrawn(program);
    else if (scenario == "ask" && argc == 5)
        status = Asking(program, argv[3], argv[4]);
    else if (scenario == "read-error" && argc == 5)
        status = ReadError(program, argv[3], argv[4]);
    else if ((scenario == "cancel" || scenario == "close" || scenario == "escape" || scenario == "hold") &&
             argc == 6) {
        const int sectors = std::atoi(argv[4]);
        if (scenario == "cancel")
            status = Cancel(program, argv[3], sectors, argv[5]);
        else if (scenario == "close")
            status = CloseDuringJob(program, argv[3], sectors, argv[5]);
        else if (scenario == "escape")
            status = EscapeKey(program, argv[3], sectors, argv[5]);
        else
            status = Hold(program, argv[3], sectors, argv[5]);
    } else if (scenario == "hold-chooser" && argc == 4)
        status = HoldChooser(program, argv[3]);
    else if (scenario == "chooser" && argc == 5)
        status = Chooser(program, argv[3], argv[4]);
    else if (scenario == "sweep" && argc == 5)
        status = Sweep(program, argv[3], argv[4]);
    else if (scenario == "verify" && argc == 4)
        status = Verify(program, argv[3]);
    else if (scenario == "rescue" && argc == 4)
        status = RescueByKeyboard(program, argv[3]);
    else if (scenario == "offer" && argc == 4)
        status = OfferYes(program, argv[3]);
    else if (scenario == "resume" && argc == 4)
        status = ResumeRescue(program, argv[3]);
    else if (scenario == "close-rescue" && argc == 6)
        status = CloseDuringRescue(program, argv[3], std::atoi(argv[4]), argv[5]);
    else if (scenario == "hold-rescue" && argc == 5)
        status = HoldRescue(program, argv[3], argv[4]);
    else if (scenario == "replace" && argc == 5)
        status = Replace(program, argv[3], std::string(argv[4]) == "yes");
    else if (scenario == "busy-focus" && argc == 6)
        status = BusyFocus(program, argv[3], std::atoi(argv[4]), argv[5]);
    else if (scenario == "open-browse" && argc == 5)
        status = OpenBrowse(program, argv[3], argv[4]);
    else if (scenario == "folders" && argc == 4)
        status = Folders(program, argv[3]);
    else if ((scenario == "sfx-yes" || scenario == "sfx-no") && argc == 3)
        status = SelfExtractor(program, scenario == "sfx-yes");
    else
        return Usage();
    if (status == 0 && g_failures != 0)
        status = 1;
    std::printf("%s: %s\n", scenario.c_str(), status == 0 ? "passed" : "FAILED");
    return status;
}
