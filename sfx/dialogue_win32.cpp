// On Windows a console program started from Explorer gets a console of its
// own, which shows only this process; started from a console window it
// shares that console with the shell.  A process with no console at all
// (started detached) whose standard error leads nowhere has nobody reading
// it either.  Those two ask and tell with message boxes, and a console of
// their own is given back at once, so that no empty window stands behind
// the boxes.
#include "sfx/dialogue.h"

#include <windows.h>

#include <cstdio>

namespace {
constexpr UINT kQuestionStyle = MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2 | MB_SETFOREGROUND;
constexpr UINT kMessageStyle = MB_OK | MB_ICONINFORMATION | MB_SETFOREGROUND;

class CBoxDialogue : public CSfxDialogue {
public:
    explicit CBoxDialogue(bool ownConsole)
    {
        if (ownConsole)
            FreeConsole();
        m_nowhere = std::fopen("NUL", "w");
    }

    ~CBoxDialogue() override
    {
        if (m_nowhere != nullptr)
            std::fclose(m_nowhere);
    }

    bool AskYesNo(const std::string& question, const std::string& caption) override
    {
        return MessageBoxA(nullptr, question.c_str(), caption.c_str(), kQuestionStyle) == IDYES;
    }

    void Tell(const std::string& text, const std::string& caption) override
    {
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), kMessageStyle);
    }

    bool UsesBoxes() const override { return true; }

    std::FILE* ProgressStream() override { return m_nowhere != nullptr ? m_nowhere : stdout; }

private:
    std::FILE* m_nowhere = nullptr;
};

DWORD AttachedProcesses()
{
    DWORD processes[2] = {};
    return GetConsoleProcessList(processes, 2);
}

bool StandardErrorLeadsNowhere()
{
    const HANDLE errors = GetStdHandle(STD_ERROR_HANDLE);
    return errors == nullptr || errors == INVALID_HANDLE_VALUE ||
           GetFileType(errors) == FILE_TYPE_UNKNOWN;
}
}  // namespace

std::unique_ptr<CSfxDialogue> MakeDialogueForStart()
{
    const DWORD attached = AttachedProcesses();
    if (attached == 1)
        return std::make_unique<CBoxDialogue>(true);  // a console of its own
    if (attached == 0 && StandardErrorLeadsNowhere())
        return std::make_unique<CBoxDialogue>(false);
    return MakeConsoleDialogue();  // a shared console, or output someone reads
}
