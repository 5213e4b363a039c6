// Where the running program's own file is: a self-extracting image reads its
// disk image from there, and mirvel-cli finds the stub installed with it.
#pragma once

#include <string>

// The path of the running program's file; argv0 is the fallback where the
// system cannot tell.  Empty when neither is known.
std::string OwnProgramPath(const char* argv0);
