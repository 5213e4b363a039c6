/*
 * Acts on widgets as a person would: clicks and double clicks go to the top-level window's native
 * window at the widget's centre, mapped into that window's coordinates, so the window system
 * delivers them, and keys go to whichever window has the focus. TextOf expects a button, a line
 * edit or a label, checked in that order.
 */
#include "tests/qt/widget_input.h"

#include <QAbstractButton>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QWindow>

QString TextOf(QWidget* widget)
{
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    return qobject_cast<QLabel*>(widget)->text();
}

void Press(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                      widget->mapTo(top, widget->rect().center()));
}

void Key(Qt::Key key, Qt::KeyboardModifiers modifiers)
{
    QWindow* focused = QGuiApplication::focusWindow();
    // Inside a test this fails the current test and returns when no window has the keyboard.
    QVERIFY2(focused != nullptr, "no window has the keyboard");
    QTest::keyClick(focused, key, modifiers);
}

void DoubleClick(QWidget* widget)
{
    QWidget* top = widget->window();
    QTest::mouseDClick(top->windowHandle(), Qt::LeftButton, Qt::NoModifier,
                       widget->mapTo(top, widget->rect().center()));
}

QImage PictureOf(QWidget* widget)
{
    return widget->grab().toImage();
}

