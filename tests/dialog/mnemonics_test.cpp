// What a typed mnemonic does among the main dialog's own controls.
#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "dialog/mnemonics.h"

#include <gtest/gtest.h>

#include <set>
#include <vector>

namespace {
// The main dialog as the Win32 host sees it: the check box hidden, every
// other control usable.
std::vector<MnemonicControl> MainDialogControls()
{
    // Builds one entry per template row, in template order, so an index here is a row index, the
    // same one IndexOfId returns. The three button kinds and the check box can be pressed and take
    // focus. Edits and the drive chooser only take focus. Any other kind does neither but keeps
    // its caption, so its letter can still resolve to a control that does.
    std::vector<MnemonicControl> controls;
    for (const DialogControl& row : MainDialogTemplate()) {
        MnemonicControl control;
        control.caption = row.text;
        switch (row.kind) {
        case ControlKind::PushButton:
        case ControlKind::DefaultPushButton:
        case ControlKind::ImageButton:
        case ControlKind::CheckBox:
            control.pressable = true;
            control.takesFocus = true;
            break;
        case ControlKind::Edit:
        case ControlKind::DriveChooser:
            control.takesFocus = true;
            break;
        default:
            break;
        }
        // Only the check box is unusable, as the host hides it. Every other row counts as usable.
        control.usable = row.kind != ControlKind::CheckBox;
        controls.push_back(control);
    }
    return controls;
}

// Searches the template rows for the id and returns -1 when no row has it.
int IndexOfId(int id)
{
    const auto rows = MainDialogTemplate();
    for (std::size_t i = 0; i < rows.size(); ++i)
        if (rows[i].id == id)
            return static_cast<int>(i);
    return -1;
}

// Returns the indexes the keyboard focus can rest on, meaning usable controls that take focus. The
// tests try each of these as a starting focus.
std::vector<int> TabStops(const std::vector<MnemonicControl>& controls)
{
    std::vector<int> stops;
    for (std::size_t i = 0; i < controls.size(); ++i)
        if (controls[i].usable && controls[i].takesFocus)
            stops.push_back(static_cast<int>(i));
    return stops;
}

TEST(Mnemonics, LetterOfACaption)
{
    // The letter after a single '&' is returned upper-cased. "&&" is a literal ampersand and is
    // skipped. No '&' at all, or a '&' with nothing after it, gives 0.
    EXPECT_EQ(MnemonicOf("W&rite"), 'R');
    EXPECT_EQ(MnemonicOf("&Read"), 'R');
    EXPECT_EQ(MnemonicOf("Homepage"), 0);
    EXPECT_EQ(MnemonicOf("Save && &Quit"), 'Q');
    EXPECT_EQ(MnemonicOf("Tom && Jerry"), 0);
    EXPECT_EQ(MnemonicOf("Trailing&"), 0);
}

// "&Read" and "W&rite" share R: from every place the keyboard can be, R
// only moves the focus, between the Read group's Browse and Write, and
// never presses Write.
TEST(Mnemonics, SharedLetterNeverPressesFromAnyFocus)
{
    // Four presses from each start go past both R controls more than once. The set of controls
    // reached must be exactly those two, and every result must be Focus, so R never lands
    // elsewhere and never presses.
    const std::vector<MnemonicControl> controls = MainDialogControls();
    for (int focus : TabStops(controls)) {
        std::set<int> reached;
        int at = focus;
        for (int press = 0; press < 4; ++press) {
            const MnemonicAction action = ResolveMnemonic(controls, at, 'r');
            ASSERT_EQ(action.what, MnemonicAction::What::Focus) << "from " << focus;
            reached.insert(action.index);
            at = action.index;
        }
        EXPECT_EQ(reached, (std::set<int>{IndexOfId(kIdBrowseSave), IndexOfId(kIdWrite)}))
            << "from " << focus;
    }
}

struct LetterCase {
    char letter;
    MnemonicAction::What what;
    int id;  // the control pressed or focused, whatever the focus was
};

TEST(Mnemonics, EachLetterFromEveryFocus)
{
    // Each letter must give the same action whatever the focus. 'c' belongs to the check box,
    // which is pressable but unusable, so it gives Nothing. 'x' matches no caption. 'v' focuses
    // the drive chooser, which takes focus but cannot be pressed.
    const LetterCase cases[] = {
        {'s', MnemonicAction::What::Press, kIdStart},
        {'u', MnemonicAction::What::Press, kIdRescue},
        {'D', MnemonicAction::What::Press, kIdOk},
        {'v', MnemonicAction::What::Focus, kIdDriveChooser},
        {'c', MnemonicAction::What::Nothing, 0},  // the hidden check box
        {'x', MnemonicAction::What::Nothing, 0},
    };
    const std::vector<MnemonicControl> controls = MainDialogControls();
    for (const LetterCase& c : cases) {
        for (int focus : TabStops(controls)) {
            const MnemonicAction action = ResolveMnemonic(controls, focus, c.letter);
            EXPECT_EQ(action.what, c.what) << c.letter << " from " << focus;
            // The index is only checked when something happens, since a Nothing action names no
            // control.
            if (c.what != MnemonicAction::What::Nothing) {
                EXPECT_EQ(action.index, IndexOfId(c.id)) << c.letter << " from " << focus;
            }
        }
    }
}

// "&Write" leads to the Write group's Browse; "&Browse" twice goes round.
TEST(Mnemonics, GroupLeadsIntoItAndTwinsGoRound)
{
    const std::vector<MnemonicControl> controls = MainDialogControls();
    // From the Read group's Browse (kIdBrowseSave), 'w' focuses the Write group's Browse
    // (kIdBrowseOpen). Two 'b' presses then go from that Browse to the other and back, so the
    // search runs on from the focus and wraps.
    const MnemonicAction write = ResolveMnemonic(controls, IndexOfId(kIdBrowseSave), 'w');
    EXPECT_EQ(write.what, MnemonicAction::What::Focus);
    EXPECT_EQ(write.index, IndexOfId(kIdBrowseOpen));
    const MnemonicAction first = ResolveMnemonic(controls, IndexOfId(kIdBrowseSave), 'b');
    EXPECT_EQ(first.what, MnemonicAction::What::Focus);
    EXPECT_EQ(first.index, IndexOfId(kIdBrowseOpen));
    const MnemonicAction second = ResolveMnemonic(controls, first.index, 'b');
    EXPECT_EQ(second.index, IndexOfId(kIdBrowseSave));
}

TEST(Mnemonics, DisabledControlsDoNotCount)
{
    std::vector<MnemonicControl> controls = MainDialogControls();
    // With Start unusable, 's' matches nothing. Here the starting focus is -1, which is no
    // control's index.
    controls[static_cast<std::size_t>(IndexOfId(kIdStart))].usable = false;
    EXPECT_EQ(ResolveMnemonic(controls, -1, 's').what, MnemonicAction::What::Nothing);
    // With the Read group's Browse disabled, "&Read" leads past it.
    controls[static_cast<std::size_t>(IndexOfId(kIdBrowseSave))].usable = false;
    // From Write, 'r' would focus the Read group's Browse. With that Browse unusable, the focus
    // goes on to the save path edit.
    const MnemonicAction action = ResolveMnemonic(controls, IndexOfId(kIdWrite), 'r');
    EXPECT_EQ(action.what, MnemonicAction::What::Focus);
    EXPECT_EQ(action.index, IndexOfId(kIdSavePath));
}
}  // namespace
