// On POSIX systems SFX always runs with the terminal or pipes it was given.
#include "sfx/dialogue.h"

std::unique_ptr<CSfxDialogue> MakeDialogueForStart()
{
    return MakeConsoleDialogue();
}
