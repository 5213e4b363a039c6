// Answers message boxes in widget tests as a person would: every few
// milliseconds it looks for a box on screen, records "CAPTION|TEXT", lets the
// test look at the application while the box is up, and then presses Enter or
// Escape on the box (once the box has the keyboard) or clicks its OK button,
// all through the window system, so that a box the application blocks stays
// unanswered and the test sees it.  A question (a box with Yes and No) is
// answered as question says, by default with a click on No.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class QMessageBox;
class QWindow;

class MessageBoxWatcher : public QObject {
public:
    enum class Answer { ClickOk, EnterKey, EscapeKey };
    // YesAltKey: Alt+Y, the keyboard's way to Yes past the default No.
    enum class QuestionAnswer { ClickYes, ClickNo, EnterKey, SpaceKey, EscapeKey, YesAltKey };

    explicit MessageBoxWatcher(Answer answer = Answer::ClickOk);

    // Called with "CAPTION|TEXT" and the box while it is still shown.
    std::function<void(const QString& message, QMessageBox& box)> onShown;
    QStringList messages;
    Answer answer;
    QuestionAnswer question = QuestionAnswer::ClickNo;

private:
    void AnswerVisibleBoxes();
    void AnswerQuestion(QMessageBox& box, QWindow* window);
    QTimer m_timer;
};
