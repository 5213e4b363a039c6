// The application: prepares the platform and runs the main dialog modally;
// the program ends when the dialog closes.
#pragma once

class CDiskImageApp {
public:
    // arguments: the command line without the program name.  "--drive PATH"
    // (or "--drive=PATH") names the drive, as MIRVEL_DRIVE does; a letter
    // such as "B:" means that drive's volume.  Returns the exit status: 0,
    // or 2 for a command line it does not understand.
    int InitInstance(int argc, char** argv);
};
