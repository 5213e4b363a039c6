// The keyboard: Enter, Space and every mnemonic from every focus, Escape,
// and where the keyboard rests during a read.
#include "dialog_driver.h"

#include <cctype>
#include <cstring>

namespace {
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

}  // namespace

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

// Escape from the keyboard: on the idle dialog it closes it; during a read
// it stops the job, which says so, and the dialog closes once the job has
// ended, as after the close box.
int EscapeKey(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    const int idle = WithDialog(program, [](Session& session) {
        TypeKey(session.Dialog(), VK_ESCAPE);
        const long status = session.Process().WaitForExit();
        if (status != 0)
            Fail("Escape on the idle dialog did not close it with status 0 (%ld)", status);
        return 0;
    });
    if (idle != 0)
        return idle;
    return WithDialog(program, [&](Session& session) {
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
    });
}

// A read started by Alt+S from the Read group's Browse, which the launch
// disables: the keyboard moves to Start, now Cancel, and a real Space from
// the keyboard while the drive holds the read up cancels it (on Homepage
// it would open a web page and let the read run on).
int BusyFocus(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}
