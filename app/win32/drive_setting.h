// The drive chosen in the dialog, kept for the next start in the registry:
// the string value "Drive" of HKEY_CURRENT_USER\Software\Mirvel.
#pragma once

#include <string>

// The drive chosen last time; empty when none was or it cannot be read.
std::string RememberedDrivePath();

// Keeps path for the next start; a failure only means it is not kept.
void RememberDrivePath(const std::string& path);
