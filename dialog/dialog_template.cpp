/*
 * Builds the main dialog's control table at compile time from the rows of dialog/main_dialog.def,
 * and holds how the three image buttons look. Both are handed out as spans over static arrays, so
 * callers never own or copy them. Compile-time checks tie each row's literal number and kind to
 * the control numbers the code uses. It also composes the message shown when the home page cannot
 * be opened.
 */
#include "dialog/dialog_template.h"

#include "dialog/control_ids.h"

#include <algorithm>
#include <cctype>

namespace {

// Each MIRVEL_CONTROL row expands to one aggregate initializer, so the table keeps the row order
// of the .def file.
constexpr DialogControl kControls[] = {
#define MIRVEL_CONTROL(kind, id, text, icon, x, y, width, height) \
    {ControlKind::kind, id, text, icon, x, y, width, height},
#include "dialog/main_dialog.def"
#undef MIRVEL_CONTROL
};

// Only Homepage gets a hot colour shift and a hover border; its empty tip means no tooltip.
constexpr ImageButtonLook kImageButtons[] = {
    {kIdStart, DialogIcon::GreenTick, DialogIcon::RedCross, "Start/Stop Making Image from Floppy", 0,
     false},
    {kIdWrite, DialogIcon::GreenTick, DialogIcon::RedCross,
     "Start/Stop Writing Selected Image to Floppy", 0, false},
    {kIdHomepage, DialogIcon::Globe, DialogIcon::Globe, "", 50, true},
};

// This is constexpr so that the static_asserts below can search the table while compiling; a row
// must match both number and kind.
constexpr bool HasRow(int id, ControlKind kind)
{
    return std::ranges::any_of(kControls, [&](const DialogControl& c) { return c.id == id && c.kind == kind; });
}

// The rows' numbers are literals for the resource compiler's sake; they
// must be the numbers the code knows the controls by.
static_assert(HasRow(kIdOk, ControlKind::DefaultPushButton));
static_assert(HasRow(kIdBrowseSave, ControlKind::PushButton));
static_assert(HasRow(kIdSavePath, ControlKind::Edit));
static_assert(HasRow(kIdCompressed, ControlKind::CheckBox));
static_assert(HasRow(kIdBrowseOpen, ControlKind::PushButton));
static_assert(HasRow(kIdOpenPath, ControlKind::Edit));
static_assert(HasRow(kIdStatus, ControlKind::SunkenStatus));
static_assert(HasRow(kIdProgress, ControlKind::ProgressBar));
static_assert(HasRow(kIdStart, ControlKind::ImageButton));
static_assert(HasRow(kIdWrite, ControlKind::ImageButton));
static_assert(HasRow(kIdHomepage, ControlKind::ImageButton));
static_assert(HasRow(kIdDriveChooser, ControlKind::DriveChooser));
static_assert(HasRow(kIdVerifyAfterWrite, ControlKind::CheckBox));

// "%1" becomes insert; any other "%n" goes.
std::string ExpandInserts(const std::string& text, const std::string& insert)
{
    std::string expanded;
    for (std::size_t i = 0; i < text.size(); ++i) {
        // A '%' takes its whole run of digits, and only an exact "%1" is replaced. For example,
        // "No %1 or %12%" with insert "x" gives "No x or %".
        if (text[i] == '%' && i + 1 < text.size() && std::isdigit(static_cast<unsigned char>(text[i + 1]))) {
            std::size_t end = i + 1;
            while (end < text.size() && std::isdigit(static_cast<unsigned char>(text[end])))
                ++end;
            if (text.compare(i, end - i, "%1") == 0)
                expanded += insert;
            // The index moves to the run's last digit so that the loop's ++i resumes just after
            // it.
            i = end - 1;
            continue;
        }
        expanded += text[i];
    }
    return expanded;
}

// For example, "Failed.\r\n" becomes "Failed.".
std::string WithoutTrailingSpace(std::string text)
{
    while (!text.empty() && std::isspace(static_cast<unsigned char>(text.back())))
        text.pop_back();
    return text;
}
}  // namespace

std::span<const DialogControl> MainDialogTemplate()
{
    return kControls;
}

std::span<const ImageButtonLook> ImageButtonLooks()
{
    return kImageButtons;
}

const ImageButtonLook* ImageButtonLookOf(int controlId)
{
    for (const ImageButtonLook& look : kImageButtons)
        if (look.id == controlId)
            return &look;
    return nullptr;
}

std::string HomepageFailureText(const std::string& url, const std::string& systemReason)
{
    // A reason made only of spaces or of dropped inserts ends up empty and gets the fixed text.
    std::string reason = WithoutTrailingSpace(ExpandInserts(systemReason, url));
    if (reason.empty())
        reason = "No program to show web pages was found.";
    return "Unable to open the home page " + url + ".\n" + reason +
           "\nOpen the address in a web browser.";
}
