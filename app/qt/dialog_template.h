// The main dialog's template: every control with its number, text, place and
// size in dialog units, in template order, which is also the tab order.
#pragma once

#include <span>

enum class ControlKind {
    StaticText,   // left-aligned text
    StaticFrame,  // empty static with a border
    GroupBox,
    PushButton,
    DefaultPushButton,
    ImageButton,  // push button drawn by CImageButton
    Edit,         // read-only, scrolling sideways
    CheckBox,
    ProgressBar,
    StaticIcon,
    SunkenStatus,  // the status line
    DriveChooser,  // caption and list of drives, where the template had its credits
};

// The drive chooser is ours: the template's numbers stop at 1010.
inline constexpr int kIdDriveChooser = 1011;

struct DialogControl {
    ControlKind kind;
    int id;            // control number; 0 for the unnumbered statics and group boxes
    const char* text;  // caption; for a static icon, unused
    int iconId;        // static icons only
    int x, y, width, height;  // dialog units
};

inline constexpr int kDialogWidthUnits = 320;
inline constexpr int kDialogHeightUnits = 186;
inline constexpr const char* kDialogCaption = "Mirvel";

// The nineteen controls of the main dialog, in template order; the drive
// chooser stands in the place of the template's two-line credits label.
std::span<const DialogControl> MainDialogTemplate();
