// The framework of the Win32 dialog's driver (mirvel-dialog-driver.exe), a
// second Win32 program in the same Wine prefix that works Mirvel.exe as a
// person would: the program under test and one session with its dialog,
// waiting, finding windows and boxes, typing keys, and the template as it
// is meant to be.  Each scenario prints one "FAIL: ..." line per failed
// check; dialog_driver.cpp lists the scenarios, one file per family holds
// them (driver_look.cpp, driver_read.cpp, driver_write.cpp,
// driver_rescue.cpp, driver_keyboard.cpp, driver_files.cpp,
// driver_failures.cpp).
#pragma once

#include <windows.h>
#include <commctrl.h>

#include <functional>
#include <initializer_list>
#include <memory>
#include <span>
#include <string>
#include <vector>

// What a read of the standard stand-in drive ends with: the success and the
// disk's format.
inline constexpr const char* kReadDone =
    "Image creation successful.\nThe disk: 1.44 MB, 3.5-inch high density (2880 sectors).";

// The checks failed so far, and how long a wait lasts (32-bit Wine may run
// under an emulated CPU; MIRVEL_DRIVER_TIMEOUT sets it in seconds).
extern int g_failures;
extern DWORD g_timeoutMs;

// Prints one "FAIL: ..." line and counts it.
void Fail(const char* format, ...);
// Prints a line the script or the picture taker waits for.
void Note(const char* text);

// A completion box says its message, a blank line and the disk's SHA-256
// ("SHA-256: " and 64 lowercase hexadecimal digits).  Returns true when
// text is that, and prints the hash line for the script to compare with
// the disk.
bool IsCompletion(const std::string& text, const std::string& message);

bool WaitUntil(const std::function<bool()>& condition, DWORD timeoutMs = g_timeoutMs);

// A window's text, asked with a timeout so that a hung program cannot hang
// the driver.
std::string TextOf(HWND window);

LRESULT Ask(HWND window, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);

std::string FullPath(const std::string& name);

std::string SystemText(DWORD code);

HWND FindDialogWindow(DWORD processId, const std::string& caption,
                      const std::function<bool(HWND)>& accept = {});

// A dialog window (a message box) that owner owns, whatever its caption.
HWND FindOwnedDialog(HWND owner);

// The program's rescue window, when it is shown.
HWND FindRescueWindow(DWORD processId);

// A window's text of any length (a rescue's report lists every bad sector).
std::string LongTextOf(HWND window);

// The file dialogs: the common dialog's captions, its file type list, and
// the folder the test build's stand-in shows (standin_file_dialog.rc).
inline constexpr const char* kSaveDialogCaption = "Save As";
inline constexpr const char* kOpenDialogCaption = "Open";
inline constexpr int kFileNameField = 0x47C;
inline constexpr int kFileTypeList = 0x470;
inline constexpr int kStandInFolder = 0x600;

// The rescue window's controls (win32/rescue_dlg.h).
inline constexpr int kRescueClose = IDCANCEL;
inline constexpr int kRescueReport = 1103;
inline constexpr int kRescueStatus = 1104;
inline constexpr int kRescueMap = 1102;
inline constexpr int kRescueSector = 1105;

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

inline constexpr int kNoId = 0xFFFF;  // -1 as a control number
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

// The dialog's controls in template order (dialog_driver.cpp).
extern const std::span<const ExpectedControl> kTemplate;

// --- One session with the dialog.

class Session {
public:
    bool Open(const std::string& commandLine);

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

    HWND FocusedWindow();

    void ExpectFocus(int id, const char* when)
    {
        if (!WaitUntil([&] { return FocusedWindow() == Item(id); }, 5000))
            Fail("%s the focus is not on control %d but on %d", when, id,
                 FocusedWindow() != nullptr ? GetDlgCtrlID(FocusedWindow()) : -1);
    }

    // A message box of the program with that caption, owned by the dialog
    // (or by no window when ownerless).
    HWND WaitForBox(const std::string& caption, bool ownerless = false);

    static std::string BoxText(HWND box) { return TextOf(GetDlgItem(box, 0xFFFF)); }

    void ExpectBox(const std::string& caption, const std::string& text, bool ownerless = false);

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
    HWND FileDialog() const;

    HWND WaitForFileDialog();

    // Types path into the file dialog the dialog opened (an empty path
    // cancels it), after choosing the file type typeIndex unless it is -1.
    // A Browse command's dialog comes with the Browse controls disabled.
    void AnswerFileDialog(const std::string& path, int typeIndex = -1, bool fromBrowse = true);

    void Browse(int button, const std::string& path, int typeIndex = -1);

    void ExpectIdle(const char* when);

    // "&Done", and the program ends with status 0.
    void CloseWithDone();

private:
    Program m_program;
    HWND m_dialog = nullptr;
};

// Opens the dialog of the program that commandLine starts: the session, or
// nullptr when no dialog came (the failure says why).
std::unique_ptr<Session> OpenDialog(const std::string& commandLine);

// Runs scenario on the dialog of the program that commandLine starts: the
// scenario's status, or 1 when no dialog came.
int WithDialog(const std::string& commandLine, const std::function<int(Session&)>& scenario);

// --- The questions, the keyboard and the drive around a job.

inline constexpr const char* kQuestionCaption = "Replace the Disk?";
inline constexpr const char* kReplaceCaption = "Replace the Image?";
inline constexpr const char* kErrorCaption = "Ooops!!! An Error";
inline constexpr const char* kOfferQuestion = "Go on as a rescue from here?";

// The question names the image and drive A: as a person knows it, says
// what happens to the disk, and has No as its default, focused button.
void ExpectQuestionAbout(HWND box, const std::string& image);

// A question box that asks with No as its default, focused answer.
void ExpectNoByDefault(HWND box, const char* what);

// Keys as the keyboard sends them to the focused control; the dialog's
// message loop (with the dialog manager) takes them from there.
void PostKey(HWND focus, UINT virtualKey);

// A letter with Alt held, as TranslateMessage hands it on.
void PostAltLetter(HWND focus, char letter);

void PostLetter(HWND focus, char letter);

// A key as the keyboard delivers it to the window with the focus; with Alt
// it is a mnemonic, which the dialog's own message loop handles.
void PressKey(Session& session, UINT key, bool alt = false);

// A key as the keyboard gives it: through the system's input to the
// foreground window's thread, which hands it to its focused control, or to
// the active window where no control has the focus.
void TypeKey(HWND window, WORD key);

// Tab, as the keyboard sends it, until control id has the focus.
bool TabTo(Session& session, int id);

// Pixels of a rectangle in dialog units, position and size mapped apart as
// the dialog manager does.
RECT MapUnits(HWND unitDialog, int x, int y, int width, int height);

// The colours of the shaded bar's fill, derived from the system highlight.
COLORREF LightenBy51(COLORREF color);

COLORREF ScreenPixel(HWND window, int x, int y);

// Starts a read on the stalling drive and checks the dialog while the job
// waits for the drive.
bool StartStalledRead(Session& session, const std::string& image, int sectors);

void Release(const std::string& goFile);

void WaitForGo(const std::string& goFile);

// The setting the chooser keeps, gone: the tests share one Wine prefix.
void ForgetRememberedDrive();

// The verify box's setting, gone; and read: 1 when there is none.
void ForgetVerifySetting();

DWORD VerifySetting();

std::string RememberedDrive();

// Chooses image for the Write group and, unless empty, readImage for the
// Read group, where they are not chosen already.
void ChooseImages(Session& session, const std::string& image, const std::string& readImage);

// Opens the dialog with image chosen for the Write group (and readImage
// for the Read group, unless empty).
std::unique_ptr<Session> OpenWithImage(const std::string& program, const std::string& image,
                                       const std::string& readImage = {});

// --- The scenarios, one family a file.

// driver_look.cpp
int Idle(const std::string& program);
int FocusDrawn(const std::string& program);
// driver_read.cpp
int Read(const std::string& program, const std::vector<std::string>& images);
int Cancel(const std::string& program, const std::string& image, int sectors, const std::string& goFile);
int CloseDuringJob(const std::string& program, const std::string& image, int sectors,
                   const std::string& goFile);
int Hold(const std::string& program, const std::string& image, int sectors, const std::string& goFile);
int Replace(const std::string& program, const std::string& image, bool yes);
// driver_write.cpp
int Write(const std::string& program, const std::string& image);
int AnsweredNo(const std::string& program, const std::string& image);
int Asking(const std::string& program, const std::string& image, const std::string& goFile);
int Verify(const std::string& program, const std::string& image);
int SelfExtractor(const std::string& program, bool agree);
// driver_rescue.cpp
int RescueByKeyboard(const std::string& program, const std::string& image);
int OfferYes(const std::string& program, const std::string& image);
int ResumeRescue(const std::string& program, const std::string& image);
int CloseDuringRescue(const std::string& program, const std::string& image, int sectors,
                      const std::string& goFile);
int HoldRescue(const std::string& program, const std::string& image, const std::string& goFile);
// driver_keyboard.cpp
int Sweep(const std::string& program, const std::string& image, const std::string& kept);
int EscapeKey(const std::string& program, const std::string& image, int sectors, const std::string& goFile);
int BusyFocus(const std::string& program, const std::string& image, int sectors, const std::string& goFile);
// driver_files.cpp
int Kinds(const std::string& program);
int Folders(const std::string& program, const std::string& driveFile);
int OpenBrowse(const std::string& program, const std::string& image, const std::string& missing);
int Chooser(const std::string& program, const std::string& image, const std::string& otherFile);
int HoldChooser(const std::string& program, const std::string& goFile);
// driver_failures.cpp
int ReadError(const std::string& program, const std::string& image, const std::string& expected);
