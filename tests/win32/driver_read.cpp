// Reading the drive: whole reads through the buttons, Cancel and the close
// box while the drive holds the read up, and the question before a read
// replaces a file.
#include "dialog_driver.h"

int Read(const std::string& program, const std::vector<std::string>& images)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

int Cancel(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

// The close box during a job: the dialog stays until the job has ended,
// then closes.
int CloseDuringJob(const std::string& program, const std::string& image, int sectors,
                   const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

// Stalls mid-read and waits for GO before going on, for pictures.
int Hold(const std::string& program, const std::string& image, int sectors, const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

// Start over the existing image: the question names the file and drive A:,
// with No as its default, focused answer.  "no": answered No every way a
// person might (Enter, Space, N, a click on No, Escape) and nothing is
// read; "yes": Y, and the read replaces the file.  The script checks it.
int Replace(const std::string& program, const std::string& image, bool yes)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}
