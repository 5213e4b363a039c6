// The file dialog the Browse commands run.  Mirvel.exe links the common
// file dialog (file_dialog_common.cpp); a test build may link a stand-in
// with the same contract.
#pragma once

#include "app/dialog_host.h"

#include <windows.h>

// Runs the save form of a file dialog owned by owner, modally, and returns
// the chosen path (empty when cancelled) and the filter entry chosen.
FileChoice AskForFile(HWND owner, const FileChoiceRequest& request);
