// A push button of the main dialog that shows where the keyboard is as the
// image buttons do, and as Windows shows it: a dotted rectangle inside its
// edge.  The style's own mark of a focused button looks like the frame of
// the default button (Done), so that alone cannot tell Done with the
// keyboard from Done without it.
#pragma once

#include <QPushButton>

class CPushButton : public QPushButton {
public:
    using QPushButton::QPushButton;

protected:
    void paintEvent(QPaintEvent* event) override;
};
