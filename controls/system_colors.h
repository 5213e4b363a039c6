// The desktop's colours that the controls paint with.  A front end fills
// them from its toolkit (the widget palette, or the system colour table).
#pragma once

#include "controls/color.h"

struct SystemColors {
    ColorRef highlight;    // selection colour; the progress bar's base colour
    ColorRef buttonFace;   // face of buttons and background of the progress bar
    ColorRef buttonText;   // button captions
    ColorRef buttonHighlight;  // lit outer edge of a raised 3-D border
    ColorRef light3d;      // lit inner edge of a raised 3-D border
    ColorRef buttonShadow;     // shadowed inner edge of a 3-D border
    ColorRef darkShadow3d;     // shadowed outer edge of a 3-D border
};
