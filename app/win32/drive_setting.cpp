#include "app/win32/drive_setting.h"

#include <windows.h>

namespace {
constexpr const char* kSettingsKey = "Software\\Mirvel";
constexpr const char* kDriveValue = "Drive";
}  // namespace

// The registry calls of every Windows since 95, so that the program still
// starts on the Windows 9x family.
std::string RememberedDrivePath()
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return {};
    char path[MAX_PATH + 1] = {};
    DWORD type = 0;
    DWORD size = MAX_PATH;  // the last byte stays NUL when the value lacks one
    const LONG result =
        RegQueryValueExA(key, kDriveValue, nullptr, &type, reinterpret_cast<BYTE*>(path), &size);
    RegCloseKey(key);
    if (result != ERROR_SUCCESS || type != REG_SZ)
        return {};
    return path;
}

void RememberDrivePath(const std::string& path)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, kDriveValue, 0, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
                   static_cast<DWORD>(path.size() + 1));
    RegCloseKey(key);
}
