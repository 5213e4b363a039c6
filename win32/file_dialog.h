// The file dialog the Browse commands and "Other..." run.  Mirvel.exe links
// the common file dialog (file_dialog_common.cpp); a test build may link a
// stand-in with the same contract.
#pragma once

#include "dialog/dialog_host.h"

#include <windows.h>

// Runs a file dialog owned by owner, modally, as the request says (the save
// form for a new image, the open form for an existing file), and returns
// the chosen path (empty when cancelled) and the filter entry chosen.
FileChoice AskForFile(HWND owner, const FileChoiceRequest& request);
