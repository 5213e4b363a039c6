// On POSIX systems the core has no window of its own to show a box in.
#include "disk/ownerless_message.h"

void ShowPlatformOwnerlessMessage(const std::string& text, const std::string& caption)
{
    PrintOwnerlessMessage(text, caption);
}
