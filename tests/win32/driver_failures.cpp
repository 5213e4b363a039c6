// Failures a person meets: a read the drive refuses, its error box and the
// offer of a rescue answered No.
#include "dialog_driver.h"

#include <cstdlib>

// The system's report is an ownerless box; the dialog stays usable while
// it is up and afterwards.
// The error box begins with the system's text of an error code (`expected`
// in digits), or holds a text of Mirvel's own.  A read that stopped at a
// sector it could not read first offers a rescue in a box of the dialog's,
// with the same caption: Enter takes its default answer, No, and the read
// ends as it always has.
int ReadError(const std::string& program, const std::string& image, const std::string& expected)
{
    return WithDialog(program, [&](Session& session) {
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
    });
}
