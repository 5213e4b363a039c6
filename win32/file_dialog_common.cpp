// The file dialog of the Browse commands and of "Other...": the platform's
// common file dialog, its save form for a new image and its open form for
// an existing file, with the ANSI calls.
#include "win32/file_dialog.h"
#include "platform/utf8_path.h"

#include <commdlg.h>

namespace {
// The filter string of the common file dialog: each "|" of a bar-separated
// filter becomes a NUL, and the list ends in two NULs.
std::string CommonDialogFilter(const std::string& barSeparated)
{
    std::string filter = barSeparated;
    for (char& c : filter)
        if (c == '|')
            c = '\0';
    // std::string keeps one more NUL after its last character.
    if (filter.empty() || filter.back() != '\0')
        filter.push_back('\0');
    return filter;
}
}  // namespace

FileChoice AskForFile(HWND owner, const FileChoiceRequest& request)
{
    const std::string filter = CommonDialogFilter(request.filter);
    char path[kUtf8MaxPathBytes] = {};
    if (request.proposedName.size() < kUtf8MaxPathBytes)
        request.proposedName.copy(path, kUtf8MaxPathBytes - 1);
    const bool save = request.purpose == FileChoicePurpose::NewImage;
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = kUtf8MaxPathBytes;
    dialog.lpstrInitialDir = request.startFolder.empty() ? nullptr : request.startFolder.c_str();
    dialog.lpstrDefExt = request.defaultExtension.empty() ? nullptr : request.defaultExtension.c_str();
    // The save form asks nothing before an existing file (the dialog logic
    // asks before a read replaces it); the open form takes only a file
    // that exists.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING |
                   (save ? OFN_NONETWORKBUTTON : OFN_FILEMUSTEXIST | OFN_PATHMUSTEXIST | OFN_HIDEREADONLY);
    FileChoice choice;
    if (save ? GetSaveFileNameA(&dialog) : GetOpenFileNameA(&dialog)) {
        choice.path = path;
        choice.filterIndex = static_cast<int>(dialog.nFilterIndex) - 1;
    }
    return choice;
}
