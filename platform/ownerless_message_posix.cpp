// On POSIX systems the core has no window of its own to show a box in.
#include "platform/ownerless_message.h"

#include <cstdio>

void ShowPlatformOwnerlessMessage(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}
