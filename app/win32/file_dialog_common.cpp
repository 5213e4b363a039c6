// The Browse commands' file dialog: the platform's common file dialog in its
// save form, with the ANSI call.
#include "app/win32/file_dialog.h"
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
    OPENFILENAMEA dialog{};
    dialog.lStructSize = sizeof dialog;
    dialog.hwndOwner = owner;
    dialog.lpstrFilter = filter.c_str();
    dialog.nFilterIndex = 1;
    dialog.lpstrFile = path;
    dialog.nMaxFile = kUtf8MaxPathBytes;
    dialog.lpstrDefExt = request.defaultExtension.c_str();
    // The Read group's dialog names a file to create; the Write group's an
    // image that must be reachable.  Neither asks before an existing file.
    dialog.Flags = OFN_EXPLORER | OFN_ENABLESIZING |
                   (request.purpose == FileChoicePurpose::NewImage ? OFN_NONETWORKBUTTON : OFN_PATHMUSTEXIST);
    FileChoice choice;
    if (GetSaveFileNameA(&dialog)) {
        choice.path = path;
        choice.filterIndex = static_cast<int>(dialog.nFilterIndex) - 1;
    }
    return choice;
}
