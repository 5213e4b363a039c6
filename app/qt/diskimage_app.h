// The application: prepares the platform, shows the main dialog and ends
// when the dialog closes.
#pragma once

#include <QApplication>

class CDiskImageApp : public QApplication {
public:
    CDiskImageApp(int& argc, char** argv);

    // Runs the program with its own command line; returns its exit status.
    int InitInstance();
    // The same with the command line given (the program's name first).
    int InitInstance(const QStringList& arguments);
};
