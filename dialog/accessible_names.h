// What assistive technology (a screen reader, a voice control) calls the
// main dialog's controls, where a control's own caption does not say it:
// the two Browse buttons say which is which, the fields and the progress
// bar say what they show.  A host gives these names to its controls in
// its toolkit's way; a label that comes right before its field in template
// order names the field as well (the Windows rule, which the Qt host
// follows with buddies).
#pragma once

// The name of the control with that number; nullptr when its caption is its
// name (the job buttons, "&Done", Homepage) or the number is unknown.
const char* AccessibleNameOf(int controlId);

// The name of a static icon by its resource number; nullptr for none.
const char* AccessibleIconName(unsigned iconId);
