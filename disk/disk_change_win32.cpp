// Disk changes on Windows: the volume's own verify for a drive letter's
// raw volume (\\.\A:), which the driver answers from the disk-change line
// without reading the disk, and the regular-file rule for stand-ins.
#include "disk/disk_change.h"

#include "platform/utf8_path.h"

#include <windows.h>
#include <winioctl.h>

namespace {
bool IsRawVolume(const std::string& path)
{
    return path.rfind("\\\\.\\", 0) == 0;
}

class HandleOwner {
public:
    explicit HandleOwner(HANDLE handle) : m_handle(handle) {}
    ~HandleOwner()
    {
        if (m_handle != INVALID_HANDLE_VALUE)
            CloseHandle(m_handle);
    }
    HandleOwner(const HandleOwner&) = delete;
    HandleOwner& operator=(const HandleOwner&) = delete;
    HANDLE Get() const { return m_handle; }

private:
    HANDLE m_handle;
};

HANDLE OpenForQuery(const std::string& path)
{
    return CreateFileW(Utf8Path(path).c_str(), 0, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                       OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
}

class WindowsFileWatch : public FileDiskWatch {
public:
    explicit WindowsFileWatch(std::string path) : m_path(std::move(path)) {}

protected:
    Identity CurrentIdentity() override
    {
        const HandleOwner file(OpenForQuery(m_path));
        BY_HANDLE_FILE_INFORMATION info = {};
        if (file.Get() == INVALID_HANDLE_VALUE || !GetFileInformationByHandle(file.Get(), &info) ||
            (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0)
            return {};
        return std::to_string(info.dwVolumeSerialNumber) + ":" + std::to_string(info.nFileIndexHigh) +
               ":" + std::to_string(info.nFileIndexLow);
    }

private:
    std::string m_path;
};

// IOCTL_STORAGE_CHECK_VERIFY2 succeeds while the same disk is in, fails
// with ERROR_NOT_READY (or ERROR_NO_MEDIA_IN_DRIVE) while the drive is
// empty and with ERROR_MEDIA_CHANGED once for a disk put in since the last
// call.  A volume that answers none of these (a file a system maps to a
// drive letter, as Wine does) follows the regular-file rule.
class VolumeVerifyWatch : public DiskChangeWatch {
public:
    explicit VolumeVerifyWatch(std::string path) : m_path(path), m_fileRule(std::move(path)) {}

    DriveLook Look() override
    {
        const HandleOwner volume(OpenForQuery(m_path));
        if (volume.Get() == INVALID_HANDLE_VALUE)
            return m_fileRule.Look();
        DWORD returned = 0;
        const bool verified = DeviceIoControl(volume.Get(), IOCTL_STORAGE_CHECK_VERIFY2, nullptr, 0,
                                              nullptr, 0, &returned, nullptr) != 0;
        const DWORD error = verified ? ERROR_SUCCESS : GetLastError();
        const bool empty = error == ERROR_NOT_READY || error == ERROR_NO_MEDIA_IN_DRIVE;
        if (!verified && !empty && error != ERROR_MEDIA_CHANGED)
            return m_fileRule.Look();
        const bool another = !empty && (!m_present || error == ERROR_MEDIA_CHANGED);
        m_present = !empty;
        if (empty)
            return DriveLook::Empty;
        return another ? DriveLook::AnotherDisk : DriveLook::SameDisk;
    }

private:
    std::string m_path;
    WindowsFileWatch m_fileRule;
    bool m_present = false;
};
}  // namespace

std::unique_ptr<DiskChangeWatch> WatchDiskChanges(const std::string& path)
{
    if (IsRawVolume(path))
        return std::make_unique<VolumeVerifyWatch>(path);
    return std::make_unique<WindowsFileWatch>(path);
}
