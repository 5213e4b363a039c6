// mirvel: the dialog that reads floppies into images and writes them back.
#include "qt/diskimage_app.h"

int main(int argc, char** argv)
{
    if (AsksForInformationOnly(argc, argv))
        return AnswerInformationRequest(argc, argv);
    CDiskImageApp app(argc, argv);
    return app.InitInstance();
}
