// The report of a drive's failure on Windows: the system's own text for a
// last-error code, followed for the errors a person meets at the drive by
// what to do about them.  The backends keep the code of their last failure
// and make the text when a job asks for it.
#pragma once

#include <string>
#include <windows.h>

// The report for `code` met at the drive `drivePath`; empty when the
// system has no text for the code.
std::string DriveErrorText(DWORD code, const std::string& drivePath);
