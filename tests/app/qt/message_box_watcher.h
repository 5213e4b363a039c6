// Answers message boxes in widget tests as a person would: every few
// milliseconds it looks for a box on screen, records "CAPTION|TEXT", lets the
// test look at the application while the box is up, and then presses Enter or
// Escape on the box (once the box has the keyboard) or clicks its OK button,
// all through the window system, so that a box the application blocks stays
// unanswered and the test sees it.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QMessageBox;

class MessageBoxWatcher : public QObject {
public:
    enum class Answer { ClickOk, EnterKey, EscapeKey };

    explicit MessageBoxWatcher(Answer answer = Answer::ClickOk);

    // Called with "CAPTION|TEXT" and the box while it is still shown.
    std::function<void(const QString& message, QMessageBox& box)> onShown;
    QStringList messages;
    Answer answer;

private:
    void AnswerVisibleBoxes();
    QTimer m_timer;
};
