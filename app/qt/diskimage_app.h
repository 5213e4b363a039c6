// The application: prepares the platform, shows the main dialog and ends
// when the dialog closes.
#pragma once

#include <QApplication>

class CDiskImageApp : public QApplication {
public:
    CDiskImageApp(int& argc, char** argv);

    // Runs the program; returns its exit status.
    int InitInstance();
};
