// The main dialog's look, toolkit-free: every control with its number,
// text, place and size in dialog units (rows of dialog/main_dialog.def, which
// the Windows resource script reads too), what the image buttons show and
// say, and the text of a Homepage that cannot be opened.  The Qt and the
// Win32 dialog are both made from it.
#pragma once

#include "dialog/dialog_icons.h"

#include <span>
#include <string>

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
    HiddenLabel,   // names the control after it for assistive technology
    DriveChooser,  // caption and list of drives, where the credits were
};

// The drive chooser and the verify box are ours: the template's numbers
// stop at 1010.
inline constexpr int kIdDriveChooser = 1011;
inline constexpr int kIdVerifyAfterWrite = 1012;  // "V&erify after writing", Write group

enum class DialogIcon : unsigned {
    FloppyWithSparkles = MIRVEL_ICON_FLOPPY_WITH_SPARKLES,
    GreenTick = MIRVEL_ICON_GREEN_TICK,
    RedCross = MIRVEL_ICON_RED_CROSS,
    FileToDisk = MIRVEL_ICON_FILE_TO_DISK,
    DiskToFile = MIRVEL_ICON_DISK_TO_FILE,
    Globe = MIRVEL_ICON_GLOBE,
};

// The icon's resource number.
constexpr unsigned ResourceNumber(DialogIcon icon)
{
    return static_cast<unsigned>(icon);
}

struct DialogControl {
    ControlKind kind;
    int id;            // control number; 0 for the unnumbered statics and group boxes
    const char* text;  // caption; empty for a static icon
    unsigned iconId;   // a static icon's resource number, else 0
    int x, y, width, height;  // dialog units
};

inline constexpr int kDialogWidthUnits = 320;
inline constexpr int kDialogHeightUnits = 186;
inline constexpr const char* kDialogCaption = "Mirvel";

// The main dialog's controls, in template order.
std::span<const DialogControl> MainDialogTemplate();

// How an image button looks and what it says.  A job button shows its busy
// icon while its job runs ("Cancel"); the Homepage button has one icon.
struct ImageButtonLook {
    int id;
    DialogIcon idleIcon;
    DialogIcon busyIcon;
    const char* tip;       // empty: no tooltip
    int hotColorShift;     // added to each channel of the hot background
    bool hoverBorder;      // a hot button shows its border
};

// Start, Write and Homepage, in that order.
std::span<const ImageButtonLook> ImageButtonLooks();

// The look of the image button with that number; nullptr for any other.
const ImageButtonLook* ImageButtonLookOf(int controlId);

// What the dialog says when the home page at url could not be opened.
// systemReason is the system's own explanation, empty when it gave none; an
// insert "%1" in it stands for the address, other inserts are dropped.
std::string HomepageFailureText(const std::string& url, const std::string& systemReason);
