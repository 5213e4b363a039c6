// Mirvel.exe: the dialog that reads floppies into images and writes them back.
#include "win32/diskimage_app.h"

#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int)
{
    CDiskImageApp app;
    return app.InitInstance(__argc, __argv);
}
