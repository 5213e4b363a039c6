// What the dialog keeps for the next start, in the registry under
// HKEY_CURRENT_USER\Software\Mirvel: the drive chosen last (the string
// value "Drive") and whether a write is read back (the DWORD "Verify").
#pragma once

#include <string>

// The drive chosen last time; empty when none was or it cannot be read.
std::string RememberedDrivePath();

// Keeps path for the next start; a failure only means it is not kept.
void RememberDrivePath(const std::string& path);

// Whether a write is read back and compared: true unless the person turned
// it off last time.
bool RememberedVerifyAfterWrite();

// Keeps the choice for the next start; a failure only means it is not kept.
void RememberVerifyAfterWrite(bool on);
