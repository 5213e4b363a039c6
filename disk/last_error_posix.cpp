/*
 * Keeps the calling thread's last disk failure as text, set from errno or given directly, and
 * hands it out through LastErrorText and ShowLastError.
 */
#include "disk/ownerless_message.h"
#include "disk/posix_last_error.h"
#include "disk/sector_layer.h"

#include <cstring>

namespace {
// thread_local, so each thread reads back only what it recorded itself; empty until the first
// failure.
thread_local std::string t_lastErrorText;
}  // namespace

void RecordDiskErrno(int errnoValue)
{
    t_lastErrorText = std::strerror(errnoValue);
}

void RecordDiskErrorText(std::string text)
{
    t_lastErrorText = std::move(text);
}

std::string LastDiskErrorText()
{
    return t_lastErrorText;
}

std::string LastErrorText()
{
    return LastDiskErrorText();
}

void ShowLastError()
{
    const std::string text = LastDiskErrorText();
    if (!text.empty())
        ShowOwnerlessMessage(text, kSystemErrorCaption);
}
