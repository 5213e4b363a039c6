/*
 * Checks the top-level windows every 5 ms and answers each visible message box once: it records
 * the title and text joined by a bar, calls onShown while the box is still up, then clicks OK.
 */
#include "tests/app/qt/message_box_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>

MessageBoxWatcher::MessageBoxWatcher()
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxWatcher::AnswerVisibleBoxes);
    m_timer.start(5);
}

void MessageBoxWatcher::AnswerVisibleBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible() || box->property("answered").toBool())
            continue;
        // The mark is set before the click, so a box still visible on the next tick is not
        // recorded twice.
        box->setProperty("answered", true);
        const QString message = box->windowTitle() + "|" + box->text();
        messages << message;
        if (onShown)
            onShown(message);
        box->button(QMessageBox::Ok)->click();
    }
}
