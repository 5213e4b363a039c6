#include "dialog/mnemonics.h"

#include <cctype>
#include <vector>

namespace {
char Upper(char c)
{
    return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
}

// The control a mnemonic of controls[index] reaches: the control itself
// when it takes the focus, else the next usable one that does; -1 if none.
int FocusTargetOf(std::span<const MnemonicControl> controls, int index)
{
    const int count = static_cast<int>(controls.size());
    if (controls[index].takesFocus)
        return index;
    for (int step = 1; step < count; ++step) {
        const MnemonicControl& next = controls[(index + step) % count];
        if (next.usable && next.takesFocus)
            return (index + step) % count;
    }
    return -1;
}
}  // namespace

char MnemonicOf(const std::string& caption)
{
    for (std::size_t i = 0; i + 1 < caption.size(); ++i) {
        if (caption[i] != '&')
            continue;
        if (caption[i + 1] != '&')
            return Upper(caption[i + 1]);
        ++i;
    }
    return 0;
}

MnemonicAction ResolveMnemonic(std::span<const MnemonicControl> controls, int focusIndex, char letter)
{
    const int count = static_cast<int>(controls.size());
    if (letter == 0 || count == 0)
        return {};
    std::vector<int> matches;
    for (int step = 1; step <= count; ++step) {
        const int index = ((focusIndex < 0 ? -1 : focusIndex) + step) % count;
        const MnemonicControl& control = controls[index];
        if (control.usable && MnemonicOf(control.caption) == Upper(letter))
            matches.push_back(index);
    }
    if (matches.empty())
        return {};
    const int first = matches.front();
    if (matches.size() == 1 && controls[first].pressable)
        return {MnemonicAction::What::Press, first};
    // Several: skip a match whose target already has the focus (a group
    // box's first control), so that the presses go round.
    for (int index : matches) {
        const int target = FocusTargetOf(controls, index);
        if (target >= 0 && (target != focusIndex || matches.size() == 1))
            return {MnemonicAction::What::Focus, target};
    }
    return {};
}
