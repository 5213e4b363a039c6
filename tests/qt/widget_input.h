// What a widget test does as a person would, through the window system, and
// what it reads off the screen.
#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

// The text a button, a field or a label shows.
QString TextOf(QWidget* widget);
// A left click in the middle of the widget, delivered to its window.
void Press(QWidget* widget);
// A key pressed on the keyboard: it goes to the window that has the focus.
void Key(Qt::Key key, Qt::KeyboardModifiers modifiers = Qt::NoModifier);
// A double click as the window system delivers it: press, release, a
// double-click event in place of the second press, release.
void DoubleClick(QWidget* widget);
QImage PictureOf(QWidget* widget);
