// Messages that belong to no window, such as the system error report after a
// failed transfer.  A front end may install a sink that shows them its own
// way; until one does, the platform's default shows them: a message box
// without an owner in a windowed Windows program, else a "CAPTION: TEXT"
// line on standard error (a console program never waits on a box).
#pragma once

#include <functional>
#include <string>

using OwnerlessMessageSink =
    std::function<void(const std::string& text, const std::string& caption)>;

// Installs a sink; an empty one restores the standard-error default.
void SetOwnerlessMessageSink(OwnerlessMessageSink sink);

// Shows the message through the installed sink and returns once the sink has
// returned (a windowed front end returns when the box is dismissed).
void ShowOwnerlessMessage(const std::string& text, const std::string& caption);

// The platform's default: the box or the standard-error line.
void ShowPlatformOwnerlessMessage(const std::string& text, const std::string& caption);

// The standard-error line "CAPTION: TEXT".
void PrintOwnerlessMessage(const std::string& text, const std::string& caption);

// The caption of the system error report.
inline constexpr const char* kSystemErrorCaption = "Ooops!!! An Error";
