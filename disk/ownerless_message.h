// Messages that belong to no window, such as the system error report after a
// failed transfer.  Each front end installs the sink that shows them its own
// way; until one does, they go to standard error as "CAPTION: TEXT".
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

// The caption of the system error report.
inline constexpr const char* kSystemErrorCaption = "Ooops!!! An Error";
