// A message that belongs to no window: in a windowed Windows program a box
// without an owner, so that the program's dialog stays usable meanwhile;
// anywhere else the line "CAPTION: TEXT" on standard error (a console
// program never waits on a box).  For a host that has no window of its own
// to show a report in.
#pragma once

#include <string>

// Shows the message the platform's way and returns once it is shown (a box
// once it is dismissed).
void ShowPlatformOwnerlessMessage(const std::string& text, const std::string& caption);
