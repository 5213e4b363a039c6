// Writing an image onto the drive: whole writes, the question before a write
// and every way of answering it No, the verify box, and the self-extracting
// image's own question.
#include "dialog_driver.h"

int Write(const std::string& program, const std::string& image)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

// Alt+R from every focus, and the question answered No every way a person
// might: Enter and Space on its default button, the letter N, a click on
// No, Escape.  The script checks the disk afterwards.
int AnsweredNo(const std::string& program, const std::string& image)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}

// The keyboard on Write, held; then Space and the question, held; then No.
int Asking(const std::string& program, const std::string& image, const std::string& goFile)
{
    return WithDialog(program, [&](Session& session) {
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
    });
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
