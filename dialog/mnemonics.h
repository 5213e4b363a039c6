// Mnemonics, the underlined letters of captions ("W&rite": R), and what a
// letter typed with Alt does in the main dialog.  Qt behaves this way by
// itself; the Win32 dialog asks ResolveMnemonic, because the Windows dialog
// manager presses the first button that carries the letter even when
// another control ("&Read") carries it too.
#pragma once

#include <span>
#include <string>

// The letter after the first single "&" of caption, in upper case; 0 when
// the caption has none ("&&" stands for an "&" itself).
char MnemonicOf(const std::string& caption);

struct MnemonicControl {
    std::string caption;
    bool pressable = false;   // a button or check box, which a mnemonic presses
    bool takesFocus = false;  // a tab stop
    bool usable = false;      // visible and enabled
};

struct MnemonicAction {
    enum class What { Nothing, Focus, Press };
    What what = What::Nothing;
    int index = -1;  // the control to focus or press
};

// What the letter does among controls (in tab order) while the focus is
// on controls[focusIndex] (-1: none).  The usable controls whose mnemonic
// is the letter count, looked for from the one after the focus onwards and
// round.  When only one has it, a pressable control is pressed, and a label
// or group box gives the focus to the next usable control after it that
// takes the focus.  When several have it, nothing is pressed: the focus
// moves to the first of them (or the control it leads to), so that each
// press goes on to the next.  Nothing when none has it.
MnemonicAction ResolveMnemonic(std::span<const MnemonicControl> controls, int focusIndex, char letter);
