// The application: prepares the platform, shows the main dialog and ends
// when the dialog closes.
#pragma once

#include <QApplication>

// True when the command line asks only for --help or --version, which are
// answered without a window, so also where no display can be had.
bool AsksForInformationOnly(int argc, char** argv);

// Answers --help or --version on standard output and ends the program.
int AnswerInformationRequest(int argc, char** argv);

class CDiskImageApp : public QApplication {
public:
    CDiskImageApp(int& argc, char** argv);

    // Runs the program with its own command line; returns its exit status.
    int InitInstance();
    // The same with the command line given (the program's name first).
    int InitInstance(const QStringList& arguments);
};
