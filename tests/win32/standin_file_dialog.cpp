// The file dialog of the test build: a small modal dialog owned by the main
// dialog, answered as the common one is (a name typed into control 0x47C, a
// type chosen in 0x470, Save or Cancel), captioned as the common one is
// ("Save As", or "Open" for an existing file).  It shows the folder it was
// asked to open in (0x600) and starts with the proposed name typed in, so
// that the driver can see what the program asked for.  32-bit Wine's
// common file dialog hangs now and then under an emulated CPU; everything
// else about the Browse commands (the dialog being modal, the controls
// disabled meanwhile, the answer, the focus afterwards) is the program's
// own.
#include "win32/file_dialog.h"

#include <vector>

namespace {
constexpr int kStandInDialog = 900;
constexpr int kFileName = 0x47C;
constexpr int kFileType = 0x470;
constexpr int kStartFolder = 0x600;

struct Exchange {
    const FileChoiceRequest* request;
    FileChoice choice;
};

std::vector<std::string> Descriptions(const std::string& barSeparated)
{
    std::vector<std::string> descriptions;
    std::string::size_type start = 0;
    for (bool isDescription = true;; isDescription = !isDescription) {
        const std::string::size_type bar = barSeparated.find('|', start);
        if (bar == std::string::npos || bar == start)
            return descriptions;
        if (isDescription)
            descriptions.push_back(barSeparated.substr(start, bar - start));
        start = bar + 1;
    }
}

INT_PTR CALLBACK StandInProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam)
{
    auto* exchange = reinterpret_cast<Exchange*>(GetWindowLongPtrA(dialog, DWLP_USER));
    switch (message) {
    case WM_INITDIALOG:
        SetWindowLongPtrA(dialog, DWLP_USER, lParam);
        exchange = reinterpret_cast<Exchange*>(lParam);
        for (const std::string& description : Descriptions(exchange->request->filter))
            SendDlgItemMessageA(dialog, kFileType, CB_ADDSTRING, 0,
                                reinterpret_cast<LPARAM>(description.c_str()));
        SendDlgItemMessageA(dialog, kFileType, CB_SETCURSEL, 0, 0);
        SetWindowTextA(dialog, exchange->request->purpose == FileChoicePurpose::NewImage ? "Save As" : "Open");
        SetDlgItemTextA(dialog, kStartFolder, exchange->request->startFolder.c_str());
        SetDlgItemTextA(dialog, kFileName, exchange->request->proposedName.c_str());
        return TRUE;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK) {
            char path[MAX_PATH] = {};
            GetDlgItemTextA(dialog, kFileName, path, MAX_PATH);
            exchange->choice.path = path;
            exchange->choice.filterIndex =
                static_cast<int>(SendDlgItemMessageA(dialog, kFileType, CB_GETCURSEL, 0, 0));
            EndDialog(dialog, IDOK);
            return TRUE;
        }
        if (LOWORD(wParam) == IDCANCEL) {
            EndDialog(dialog, IDCANCEL);
            return TRUE;
        }
        return FALSE;
    default:
        return FALSE;
    }
}
}  // namespace

FileChoice AskForFile(HWND owner, const FileChoiceRequest& request)
{
    Exchange exchange{&request, {}};
    DialogBoxParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCEA(kStandInDialog), owner, StandInProc,
                    reinterpret_cast<LPARAM>(&exchange));
    return exchange.choice;
}
