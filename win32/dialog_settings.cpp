#include "win32/dialog_settings.h"
#include "platform/utf8_path.h"

#include <windows.h>

// The registry calls of every Windows since 95, so that the program still
// starts on the Windows 9x family.
namespace {
constexpr const char* kSettingsKey = "Software\\Mirvel";
constexpr const char* kDriveValue = "Drive";
constexpr const char* kVerifyValue = "Verify";

// Stores a value of the given type under the settings key, creating it.
void StoreValue(const char* name, DWORD type, const BYTE* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegCreateKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &key,
                        nullptr) != ERROR_SUCCESS)
        return;
    RegSetValueExA(key, name, 0, type, data, size);
    RegCloseKey(key);
}

// Reads the value into data (size bytes at most); true when it is there
// with the given type.
bool LoadValue(const char* name, DWORD wantedType, BYTE* data, DWORD size)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, kSettingsKey, 0, KEY_QUERY_VALUE, &key) != ERROR_SUCCESS)
        return false;
    DWORD type = 0;
    const LONG result = RegQueryValueExA(key, name, nullptr, &type, data, &size);
    RegCloseKey(key);
    return result == ERROR_SUCCESS && type == wantedType;
}
}  // namespace

std::string RememberedDrivePath()
{
    char path[kUtf8MaxPathBytes + 1] = {};
    // The last byte stays NUL when the value lacks one.
    if (!LoadValue(kDriveValue, REG_SZ, reinterpret_cast<BYTE*>(path), kUtf8MaxPathBytes))
        return {};
    return path;
}

void RememberDrivePath(const std::string& path)
{
    StoreValue(kDriveValue, REG_SZ, reinterpret_cast<const BYTE*>(path.c_str()),
               static_cast<DWORD>(path.size() + 1));
}

bool RememberedVerifyAfterWrite()
{
    DWORD on = 1;
    if (!LoadValue(kVerifyValue, REG_DWORD, reinterpret_cast<BYTE*>(&on), sizeof on))
        return true;
    return on != 0;
}

void RememberVerifyAfterWrite(bool on)
{
    const DWORD value = on ? 1 : 0;
    StoreValue(kVerifyValue, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
}
