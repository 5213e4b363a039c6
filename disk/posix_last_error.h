// The POSIX backend's record of the calling thread's last failure, the
// counterpart of the Win32 last-error code.  Kept apart from errno so that a
// later, unrelated system call cannot change what ShowLastError reports.
#pragma once

#include <string>

// Records a failure with the system's text for errnoValue.
void RecordDiskErrno(int errnoValue);

// Records a failure that has no errno of its own, such as a short transfer.
void RecordDiskErrorText(std::string text);

// The text of the last recorded failure on this thread; empty when none.
std::string LastDiskErrorText();
