// On Windows a windowed program shows the message in a box that no window
// owns, so that its dialog stays usable meanwhile; a console program prints
// it, since nobody may be there to dismiss a box.
#include "platform/ownerless_message.h"

#include <cstdio>
#include <windows.h>

namespace {
// True for a program linked for the Windows GUI subsystem.
bool IsWindowedProgram()
{
    const auto* base = reinterpret_cast<const unsigned char*>(GetModuleHandleA(nullptr));
    const auto* dosHeader = reinterpret_cast<const IMAGE_DOS_HEADER*>(base);
    const auto* ntHeaders = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dosHeader->e_lfanew);
    return ntHeaders->OptionalHeader.Subsystem == IMAGE_SUBSYSTEM_WINDOWS_GUI;
}

void PrintOwnerlessMessage(const std::string& text, const std::string& caption)
{
    std::fprintf(stderr, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(stderr);
}
}  // namespace

void ShowPlatformOwnerlessMessage(const std::string& text, const std::string& caption)
{
    if (IsWindowedProgram())
        MessageBoxA(nullptr, text.c_str(), caption.c_str(), MB_OK | MB_ICONERROR);
    else
        PrintOwnerlessMessage(text, caption);
}
