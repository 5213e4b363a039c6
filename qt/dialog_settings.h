// What the dialog keeps for the next start, in QSettings ("Mirvel",
// "Mirvel"; ~/.config/Mirvel/Mirvel.conf on Linux): the drive chosen last
// and whether a write is read back.
#pragma once

#include <string>

// The drive chosen in the dialog last time; empty when none was.
std::string RememberedDrivePath();
void RememberDrivePath(const std::string& path);

// Whether a write is read back and compared: true unless the person turned
// it off last time.
bool RememberedVerifyAfterWrite();
void RememberVerifyAfterWrite(bool on);
