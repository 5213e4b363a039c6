#include "console/text_agent.h"

// Windows asks for no permission to open a drive: there is no agent to start.
void TextAgent::EnsureRunning() {}

TextAgent::~TextAgent() = default;
