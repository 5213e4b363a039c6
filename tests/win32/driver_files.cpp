// Choosing files and drives: the Browse buttons and the file dialogs they
// open (image kinds, folders, a missing name), and the drive chooser.
#include "dialog_driver.h"

namespace {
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

}  // namespace

// The Read group's Browse sets the image kind from the chosen name, a bare
// name takes the chosen type's extension, and cancelling clears the path.
int Kinds(const std::string& program)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

// The Read group's Browse opens in the start directory, then in the folder
// of the image it chose; "Other..." choosing a drive elsewhere changes
// that in no way; cancelled (the field empty), it opens where the last
// image was chosen; so does the Write group's.
int Folders(const std::string& program, const std::string& driveFile)
{
    ForgetRememberedDrive();
    CreateDirectoryA("images", nullptr);
    return WithDialog(program, [&](Session& session) {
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
    });
}

// The Write group's Browse opens the system's open dialog: it lists every
// image kind and all files, refuses a name that is not there (it stays
// open, saying so in a box of its own), and takes an image of any name,
// which Write then puts on the disk (the script compares).
int OpenBrowse(const std::string& program, const std::string& image, const std::string& missing)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

// Drives A: and B: exist as Windows reports floppy drives; B: is chosen from
// the keyboard (Alt+V, Down) and read; the next start shows B: again unless
// --drive says otherwise; "Other..." takes any file through the file
// dialog, and cancelling it keeps the drive.
int Chooser(const std::string& program, const std::string& image, const std::string& otherFile)
{
    ForgetRememberedDrive();
    // The first start: B: chosen and read, remembered.
    const auto firstStart = [&](Session& session) {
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
        return 0;
    };
    // The second start: B: shown again, "Other..." cancelled and then taken.
    const auto restart = [&](Session& session) {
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
        return 0;
    };
    // The third start: --drive a: wins over what is remembered.
    const auto withDriveOption = [&](Session& session) {
        ExpectSelection(session, "A: (floppy drive)", "with --drive a:");
        session.CloseWithDone();
        return 0;
    };
    if (WithDialog(program, firstStart) != 0 ||
        WithDialog(program, restart) != 0 ||
        WithDialog(program + " --drive a:", withDriveOption) != 0)
        return 1;
    if (RememberedDrive() != FullPath(otherFile))
        Fail("the remembered drive is \"%s\", wanted the file", RememberedDrive().c_str());
    ForgetRememberedDrive();
    return 0;
}

int HoldChooser(const std::string& program, const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}
