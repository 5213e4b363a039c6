// What the tests and the fuzzers ask of every text Mirvel shows from a
// disk: it is valid UTF-8 and holds no control character a terminal or a
// text view would act on but the newlines that end its lines.  Checked here
// on its own, apart from the rule that makes such text
// (rescue/shown_name.h), so that a fault in the rule is caught.
#pragma once

#include <string>
#include <string_view>

// "" when `text` is safe; otherwise what is wrong and at which byte.
std::string TerminalSafetyFault(std::string_view text);
