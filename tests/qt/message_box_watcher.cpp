/*
 * Polls every 5 ms for message boxes that are shown, exposed and not yet marked "answered". Each
 * one found is recorded as "CAPTION|TEXT" and passed to onShown while still on screen. A box with
 * a Yes button is then answered as `question` says, through AnswerQuestion; any other box is
 * answered as `answer` says. The property mark keeps a box that is still closing from being
 * recorded twice.
 */
#include "tests/qt/message_box_watcher.h"

#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QWindow>

MessageBoxWatcher::MessageBoxWatcher(Answer howToAnswer) : answer(howToAnswer)
{
    connect(&m_timer, &QTimer::timeout, this, &MessageBoxWatcher::AnswerVisibleBoxes);
    // The timer fires inside a box's own modal loop too, so boxes opened with exec() are still
    // found.
    m_timer.start(5);
}

void MessageBoxWatcher::AnswerVisibleBoxes()
{
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        auto* box = qobject_cast<QMessageBox*>(widget);
        if (box == nullptr || !box->isVisible() || box->property("answered").toBool())
            continue;
        QWindow* window = box->windowHandle();
        // A click or key sent to a window that is not yet exposed would be lost.
        if (window == nullptr || !window->isExposed())
            continue;
        const bool isQuestion = box->button(QMessageBox::Yes) != nullptr;
        // A click needs no keyboard focus, so only a key-based answer waits below for the box to
        // have the keyboard.
        const bool byKey = isQuestion ? question != QuestionAnswer::ClickYes &&
                                            question != QuestionAnswer::ClickNo
                                      : answer != Answer::ClickOk;
        // Keys reach only the window that has the keyboard; a box that never
        // gets it stays unanswered.
        if (byKey && QGuiApplication::focusWindow() != window)
            continue;
        // Marked before onShown and the answer, so a later tick skips the box while it closes.
        box->setProperty("answered", true);
        const QString message = box->windowTitle() + "|" + box->text();
        messages << message;
        if (onShown)
            onShown(message, *box);
        if (isQuestion) {
            AnswerQuestion(*box, window);
            continue;
        }
        switch (answer) {
        case Answer::ClickOk: {
            QAbstractButton* ok = box->button(QMessageBox::Ok);
            // The box is top-level, so its own coordinates are its window's; the centre of OK is
            // mapped into them.
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                              ok->mapTo(box, ok->rect().center()));
            break;
        }
        case Answer::EnterKey:
            QTest::keyClick(window, Qt::Key_Return);
            break;
        case Answer::EscapeKey:
            QTest::keyClick(window, Qt::Key_Escape);
            break;
        }
    }
}

void MessageBoxWatcher::AnswerQuestion(QMessageBox& box, QWindow* window)
{
    const auto click = [&](QMessageBox::StandardButton which) {
        QAbstractButton* button = box.button(which);
        QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier,
                          button->mapTo(&box, button->rect().center()));
    };
    switch (question) {
    case QuestionAnswer::ClickYes:
        click(QMessageBox::Yes);
        break;
    case QuestionAnswer::ClickNo:
        click(QMessageBox::No);
        break;
    case QuestionAnswer::EnterKey:
        QTest::keyClick(window, Qt::Key_Return);
        break;
    case QuestionAnswer::SpaceKey:
        QTest::keyClick(window, Qt::Key_Space);
        break;
    case QuestionAnswer::EscapeKey:
        QTest::keyClick(window, Qt::Key_Escape);
        break;
    case QuestionAnswer::YesAltKey:
        QTest::keyClick(window, Qt::Key_Y, Qt::AltModifier);
        break;
    }
}
