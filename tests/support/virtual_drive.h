// A regular file standing in for the floppy drive, in a private temporary
// directory that is removed with the fixture.  Tests never open a device.
#pragma once

#include "disk/drive_name.h"

#include <cstdint>
#include <string>
#include <vector>

class VirtualDrive {
public:
    // A directory holding a drive file of `size` bytes whose content tells
    // every sector and every byte apart; TMPDIR points into it, so that
    // temporary images stay inside the fixture.
    explicit VirtualDrive(long size = 1474560);
    ~VirtualDrive();
    VirtualDrive(const VirtualDrive&) = delete;
    VirtualDrive& operator=(const VirtualDrive&) = delete;

    const std::string& drivePath() const { return m_drivePath; }
    // The drive file as a job opens it (CJobContext::m_drive).
    DriveName Name() const { return DriveAtPath(m_drivePath); }
    // A path for a further file in the fixture's directory.
    std::string PathFor(const std::string& name) const;

    // The pattern byte at a drive offset.
    static std::uint8_t PatternByte(long offset);
    // The first `size` bytes of the pattern.
    static std::vector<std::uint8_t> Pattern(long size);

private:
    std::string m_directory;
    std::string m_savedTmpdir;
    bool m_hadTmpdir = false;
    std::string m_drivePath;
};

// Whole-file helpers for tests.
std::vector<std::uint8_t> ReadWholeFile(const std::string& path);
void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes);
bool FileExists(const std::string& path);
