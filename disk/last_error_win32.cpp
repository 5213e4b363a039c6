#include "disk/ownerless_message.h"
#include "disk/sector_layer.h"

#include <windows.h>

void ShowLastError()
{
    const DWORD code = GetLastError();
    char* text = nullptr;
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_IGNORE_INSERTS | FORMAT_MESSAGE_FROM_SYSTEM,
        nullptr, code, LANG_USER_DEFAULT, reinterpret_cast<LPSTR>(&text), 0, nullptr);
    if (length == 0 || text == nullptr)
        return;
    ShowOwnerlessMessage(text, kSystemErrorCaption);
    LocalFree(text);
}
