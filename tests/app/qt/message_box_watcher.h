// Answers message boxes in widget tests: every few milliseconds it finds the
// boxes on screen, records "CAPTION|TEXT", lets the test look at the
// application while the box is up, and presses OK.
#pragma once

#include <QObject>
#include <QStringList>
#include <QTimer>
#include <functional>

class MessageBoxWatcher : public QObject {
public:
    MessageBoxWatcher();

    // Called with "CAPTION|TEXT" while the box is still shown.
    std::function<void(const QString& message)> onShown;
    QStringList messages;

private:
    void AnswerVisibleBoxes();
    QTimer m_timer;
};
