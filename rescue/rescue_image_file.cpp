#include "rescue/rescue_image_file.h"

#include "image/output_file.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

namespace {
constexpr long long kSectorBytes = 512;

bool Seek(std::FILE* file, long long offset)
{
#if defined(_WIN32)
    return _fseeki64(file, offset, SEEK_SET) == 0;
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET) == 0;
#endif
}
}  // namespace

RescueImageFile::~RescueImageFile()
{
    Close();
}

bool RescueImageFile::Create(const std::string& path, long long bytes, std::string& error)
{
    bool exists = false;
    std::string reason;
    std::FILE* file = CreateExclusiveFile(path, exists, reason);
    if (file == nullptr) {
        error = "cannot create the image " + path + ": " + reason;
        return false;
    }
    const std::vector<char> zeros(static_cast<std::size_t>(kSectorBytes), 0);
    bool written = true;
    for (long long done = 0; written && done < bytes; done += kSectorBytes)
        written = std::fwrite(zeros.data(), 1, zeros.size(), file) == zeros.size();
    written = written && std::fflush(file) == 0 && SyncToMedium(file);
    if (std::fclose(file) != 0 || !written) {
        error = "cannot write the image " + path + ": " + LastFileErrorText();
        std::remove(path.c_str());
        return false;
    }
    return Open(path, error);
}

bool RescueImageFile::Open(const std::string& path, std::string& error)
{
    Close();
    m_path = path;
    m_file = std::fopen(path.c_str(), "r+b");
    if (m_file == nullptr) {
        error = "cannot open the image " + path + ": " + std::strerror(errno);
        return false;
    }
    return true;
}

bool RescueImageFile::Save(const std::vector<std::uint8_t>& image, const std::vector<bool>& dirty,
                           std::string& error)
{
    bool written = m_file != nullptr;
    for (std::size_t n = 0; written && n < dirty.size(); ++n) {
        if (!dirty[n])
            continue;
        const long long offset = static_cast<long long>(n) * kSectorBytes;
        written = Seek(m_file, offset) &&
                  std::fwrite(image.data() + offset, 1, kSectorBytes, m_file) == kSectorBytes;
    }
    written = written && std::fflush(m_file) == 0 && SyncToMedium(m_file);
    if (!written)
        error = "cannot write the image " + m_path + ": " + LastFileErrorText();
    return written;
}

bool RescueImageFile::Close()
{
    if (m_file == nullptr)
        return true;
    const bool closed = std::fclose(m_file) == 0;
    m_file = nullptr;
    return closed;
}

bool ReadFileOfSize(const std::string& path, long long size, std::vector<std::uint8_t>& bytes,
                    std::string& error)
{
    std::error_code failure;
    const auto length = std::filesystem::file_size(path, failure);
    if (failure) {
        error = "cannot read " + path + ": " + failure.message();
        return false;
    }
    if (static_cast<long long>(length) != size) {
        error = path + " is " + std::to_string(length) + " bytes long, not " + std::to_string(size) +
                " bytes as the disk";
        return false;
    }
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        error = "cannot read " + path + ": " + std::strerror(errno);
        return false;
    }
    bytes.assign(static_cast<std::size_t>(size), 0);
    const bool read = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    std::fclose(file);
    if (!read)
        error = "cannot read " + path + ": " + LastFileErrorText();
    return read;
}
