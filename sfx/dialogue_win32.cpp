// On Windows a console program started from Explorer gets a console of its
// own, which shows only this process; started from a console window it
// shares that console with the shell.  A process with no console at all
// (started detached) whose standard error leads nowhere has nobody reading
// it either.  Those two ask and tell with message boxes.
#include "sfx/dialogue.h"

#include <windows.h>

namespace {
constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND;
constexpr UINT kMessageStyle = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;

class CBoxDialogue : public CSfxDialogue {
public:
    bool AskYesNo(const std::string& question, const std::string& caption) override
    {
        return MessageBoxA(nullptr, question.c_str(), caption.c_str(), kQuestionStyle) == IDYES;
    }

    void Tell(const std::string& text, const std::string& caption) override
    {
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), kMessageStyle);
    }

    bool UsesBoxes() const override { return true; }
};

bool NobodyReadsTheConsole()
{
    DWORD processes[2] = {};
    const DWORD attached = GetConsoleProcessList(processes, 2);
    if (attached == 1)
        return true;  // a console of its own
    if (attached >= 2)
        return false;  // a console shared with the shell that started us
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    return errors == nullptr || errors == INVALID_HANDLE_VALUE ||
           GetFileType(errors) == FILE_TYPE_UNKNOWN;
}
}  // namespace

std::unique_ptr<CSfxDialogue> MakeDialogueForStart()
{
    if (NobodyReadsTheConsole())
        return std::make_unique<CBoxDialogue>();
    return MakeConsoleDialogue();
}
