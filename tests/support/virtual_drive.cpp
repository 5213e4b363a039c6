/*
 * Builds and removes the test fixture: the constructor makes a fresh directory under the system
 * temporary path, fills drive.bin with the pattern, then points TMPDIR into the directory; the
 * destructor restores TMPDIR, set or unset as before, and removes the directory with everything in
 * it. The free helpers read, write and test whole files, the first two throwing on failure.
 */
#include "tests/support/virtual_drive.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

VirtualDrive::VirtualDrive(long size)
{
    std::string pattern = (std::filesystem::temp_directory_path() / "mirvel-test-XXXXXX").string();
    // mkdtemp replaces the XXXXXX in the string's own buffer, so pattern then holds the created
    // directory's name.
    if (mkdtemp(pattern.data()) == nullptr)
        throw std::runtime_error("cannot create a test directory");
    m_directory = pattern;
    m_drivePath = PathFor("drive.bin");
    WriteWholeFile(m_drivePath, Pattern(size));
    // TMPDIR is changed only after the drive file is written, so a throw above leaves the
    // environment untouched.
    if (const char* tmpdir = std::getenv("TMPDIR")) {
        m_hadTmpdir = true;
        m_savedTmpdir = tmpdir;
    }
    setenv("TMPDIR", m_directory.c_str(), 1);
}

VirtualDrive::~VirtualDrive()
{
    if (m_hadTmpdir)
        setenv("TMPDIR", m_savedTmpdir.c_str(), 1);
    else
        unsetenv("TMPDIR");
    // The error code keeps a failed removal from throwing out of the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(m_directory, ignored);
}

std::string VirtualDrive::PathFor(const std::string& name) const
{
    return m_directory + "/" + name;
}

// Sector number and position within the sector both shape the byte, so a
// sector in the wrong place or a shifted byte shows.
std::uint8_t VirtualDrive::PatternByte(long offset)
{
    const long sector = offset / 512;
    const long within = offset % 512;
    // Offset 513 (sector 1, byte 1) gives 31 + 7 = 38. Sector 256 alone would repeat sector 0, as
    // 256 * 31 is a multiple of 256; the sector / 256 term makes its byte 0 into 1.
    return static_cast<std::uint8_t>((sector * 31 + within * 7 + sector / 256) & 0xFF);
}

std::vector<std::uint8_t> VirtualDrive::Pattern(long size)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    for (long i = 0; i < size; ++i)
        bytes[static_cast<std::size_t>(i)] = PatternByte(i);
    return bytes;
}

std::vector<std::uint8_t> ReadWholeFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot read " + path);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteWholeFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // A file that failed to open also leaves the stream failed, so both cases throw here.
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path)
{
    std::error_code ignored;
    // The error code turns an unreadable path into false instead of an exception.
    return std::filesystem::exists(path, ignored);
}
