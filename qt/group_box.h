// A group box drawn as the platform's dialogs draw one: an etched frame whose
// top line runs through the middle of the title, the title on that line with
// the dialog's background behind it, nothing filled inside.  Its mnemonic
// moves the focus to the first control of the group (its buddy), which in
// the dialog's template is the control that follows it in tab order.
#pragma once

#include <QGroupBox>
#include <QPointer>

class CGroupBox : public QGroupBox {
    Q_OBJECT
public:
    CGroupBox(const QString& title, QWidget* parent);

    void SetBuddy(QWidget* buddy) { m_buddy = buddy; }

    // Where the title is drawn, in the box's coordinates.
    QRect TitleRect() const;
    // The y of the frame's top line, in the box's coordinates.
    int FrameTop() const;

protected:
    void paintEvent(QPaintEvent* event) override;
    bool event(QEvent* event) override;

private:
    QPointer<QWidget> m_buddy;
};
