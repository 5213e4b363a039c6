/*
 * Writes an output under a random working name beside its target and renames it into place on
 * Commit, or writes a device or pipe directly. Open follows links, creates the working name
 * exclusively, locks it with HoldWorkFile and registers it as unfinished. Commit or
 * CommitUnderFreeName flushes, syncs and closes it, then moves it and forgets it; Abandon removes
 * it. RemoveLeftoversBeside finds killed runs' working files by their prefix. KeepUnderFreeName
 * moves or copies a file to the first free numbered name.
 */
#include "image/output_file.h"

#include "image/leftover_work.h"
#include "image/link_target.h"
#include "image/unfinished_files.h"
#include "platform/utf8_path.h"

#include <filesystem>
#include <random>

namespace {
namespace fs = std::filesystem;

// Shared by working names and kept names: at most 100 tries.
constexpr int kNameAttempts = 100;
constexpr int kWorkingNameLetters = 6;

std::string RandomLetters(int count)
{
    static constexpr char kLetters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    static thread_local std::mt19937 generator{std::random_device{}()};
    // sizeof counts the terminating null, hence minus 2: picks range over indexes 0 to 35.
    std::uniform_int_distribution<int> pick(0, static_cast<int>(sizeof kLetters) - 2);
    std::string letters;
    for (int i = 0; i < count; ++i)
        letters += kLetters[pick(generator)];
    return letters;
}

// The file a link names, through any chain and even where it does not
// exist yet, so that the link itself stays a link.
std::string FollowLink(const std::string& path)
{
    std::string target;
    std::string ignored;
    return FinalLinkTarget(path, target, ignored) ? target : path;
}

bool IsDeviceOrPipe(const std::string& path)
{
    std::error_code error;
    const fs::file_status status = fs::status(Utf8Path(path), error);
    // A missing path is neither, so a new output goes through a working file.
    return !error && fs::exists(status) && !fs::is_regular_file(status) &&
           !fs::is_directory(status);
}

// ".disk.img.mirvel-": how the working files of the output `path` begin.
std::string WorkingNamePrefix(const std::string& path)
{
    return "." + Utf8String(Utf8Path(path).filename()) + ".mirvel-";
}

bool IsRegularFile(const std::string& path)
{
    std::error_code error;
    return fs::is_regular_file(fs::symlink_status(Utf8Path(path), error));
}

// Copies the whole of source onto the open stream.
bool CopyInto(const std::string& source, std::FILE* to)
{
    std::FILE* from = std::fopen(source.c_str(), "rb");
    if (from == nullptr)
        return false;
    char buffer[5120];
    bool copied = true;
    for (;;) {
        const std::size_t got = std::fread(buffer, 1, sizeof buffer, from);
        // A short write ends the copy as a failure.
        if (got > 0 && std::fwrite(buffer, 1, got, to) != got) {
            copied = false;
            break;
        }
        // A short read means end of file or an error, told apart by ferror.
        if (got < sizeof buffer) {
            copied = !std::ferror(from);
            break;
        }
    }
    std::fclose(from);
    return copied;
}
}  // namespace

COutputFile::~COutputFile()
{
    Abandon();
}

bool COutputFile::Open(const std::string& path, std::string& error)
{
    // Abandon first, so reopening never leaves an earlier working file behind.
    Abandon();
    m_path = FollowLink(path);
    // Tested before any working file exists, for ReplacesAFile.
    m_replacesAFile = IsRegularFile(m_path);
    if (IsDeviceOrPipe(m_path)) {
        m_direct = true;
        // A direct output's working path is the path itself, which Abandon never removes and
        // Commit never renames.
        m_workingPath = m_path;
        m_stream = std::fopen(m_path.c_str(), "wb");
        if (m_stream == nullptr)
            error = m_path + ": " + LastFileErrorText();
        return m_stream != nullptr;
    }
    m_direct = false;
    const std::string prefix = Utf8String(Utf8Path(m_path).parent_path() / Utf8Path(WorkingNamePrefix(m_path)));
    // Only a taken name is retried; any other creation failure ends the loop at once with that
    // reason.
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        m_workingPath = prefix + RandomLetters(kWorkingNameLetters);
        bool exists = false;
        m_stream = CreateExclusiveFile(m_workingPath, exists, error);
        if (m_stream != nullptr) {
            // Locked and registered before anything is written, so a later run or a forced stop
            // can find it.
            HoldWorkFile(m_stream);
            RegisterUnfinished(m_workingPath, UnfinishedKind::File);
            if (IsRegularFile(m_path))
                CopyPermissionBits(m_path, m_stream);
            return true;
        }
        if (!exists)
            break;
    }
    // Cleared so Abandon has nothing to remove after a failed Open.
    m_workingPath.clear();
    error = m_path + ": " + error;
    return false;
}

bool COutputFile::WriteOutAndClose(std::string& error)
{
    if (m_stream == nullptr) {
        error = m_path + ": the file is not open";
        return false;
    }
    // A device or pipe is only flushed, not synced to the medium.
    bool written = std::fflush(m_stream) == 0 && (m_direct || SyncToMedium(m_stream));
    if (!written)
        error = m_path + ": " + LastFileErrorText();
    // The stream is closed even after a failed flush. A close failure is reported only when
    // writing had succeeded, so the first reason is kept.
    const bool closed = std::fclose(m_stream) == 0;
    m_stream = nullptr;
    if (written && !closed) {
        error = m_path + ": " + LastFileErrorText();
        written = false;
    }
    return written;
}

bool COutputFile::Commit(std::string& error)
{
    bool written = WriteOutAndClose(error);
    // Only a working file is renamed; a direct output is already in place.
    if (written && !m_direct)
        written = ReplaceByRename(m_workingPath, m_path, error);
    if (!written) {
        // Removes the working file, so what was at the path stays.
        Abandon();
        return false;
    }
    if (!m_direct)
        ForgetUnfinished(m_workingPath);
    m_workingPath.clear();
    return true;
}

std::string COutputFile::CommitUnderFreeName(const std::string& stem, const std::string& extension,
                                             std::string& error)
{
    if (!WriteOutAndClose(error)) {
        Abandon();
        return {};
    }
    // When no free name can be had, the working file itself is kept and returned, with error set
    // by KeepUnderFreeName.
    std::string kept = KeepUnderFreeName(m_workingPath, stem, extension, error);
    if (kept.empty())
        kept = m_workingPath;
    // Forgotten in either case: the file is kept, so a forced stop must not remove it.
    ForgetUnfinished(m_workingPath);
    m_workingPath.clear();
    return kept;
}

void COutputFile::Abandon()
{
    if (m_stream != nullptr)
        std::fclose(m_stream);
    m_stream = nullptr;
    // A device or pipe is only closed, never removed.
    if (!m_direct && !m_workingPath.empty()) {
        std::error_code ignored;
        fs::remove(Utf8Path(m_workingPath), ignored);
        ForgetUnfinished(m_workingPath);
    }
    m_workingPath.clear();
}

std::vector<std::string> RemoveLeftoversBeside(const std::string& path)
{
    const std::string target = FollowLink(path);
    const std::string prefix = WorkingNamePrefix(target);
    const fs::path directory = Utf8Path(target).parent_path();
    // A bare file name has an empty parent, read as the current directory.
    const std::string place = directory.empty() ? "." : Utf8String(directory);
    // A working file kept where no free name could be had holds the
    // sectors of a read that stopped, with their map beside it: it stays.
    return RemoveLeftoverWork(place, [&](const std::string& name) {
        std::error_code error;
        // Only names exactly as long as the prefix plus six letters match, so the map file beside
        // a kept working file never matches itself.
        return name.size() == prefix.size() + kWorkingNameLetters && name.rfind(prefix, 0) == 0 &&
               !fs::exists(Utf8Path(place) / Utf8Path(name + ".map"), error);
    });
}

std::string KeepUnderFreeName(const std::string& source, const std::string& stem,
                              const std::string& extension, std::string& error)
{
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        // With stem "rescue" and extension ".img" this tries rescue.img, rescue-1.img, up to
        // rescue-99.img.
        const std::string candidate =
            stem + (attempt == 0 ? "" : "-" + std::to_string(attempt)) + extension;
        bool exists = false;
        std::FILE* reserved = CreateExclusiveFile(candidate, exists, error);
        if (reserved == nullptr) {
            // Only a taken name moves on; any other failure gives up with that reason.
            if (exists)
                continue;
            error = candidate + ": " + error;
            return {};
        }
        // The name is ours now: the source may take its place.
        std::string ignored;
        // Closed before the rename, which replaces the empty reserved file.
        std::fclose(reserved);
        if (ReplaceByRename(source, candidate, ignored))
            return candidate;
        // Renaming can fail, for one across file systems; the reserved name is then reopened and
        // filled by copying.
        reserved = std::fopen(candidate.c_str(), "wb");
        const bool copied = reserved != nullptr && CopyInto(source, reserved) &&
                            std::fflush(reserved) == 0 && SyncToMedium(reserved);
        if (!copied)
            error = candidate + ": " + LastFileErrorText();
        const bool closed = reserved != nullptr && std::fclose(reserved) == 0;
        std::error_code removeError;
        if (copied && closed) {
            // The source is removed only once the copy is synced and closed.
            fs::remove(Utf8Path(source), removeError);
            return candidate;
        }
        // A failed copy removes the reserved name, so the source stays where it was.
        fs::remove(Utf8Path(candidate), removeError);
        return {};
    }
    // With stem "rescue" and extension ".img": every name from rescue.img to rescue-99.img is
    // taken.
    error = "every name from " + stem + extension + " to " + stem + "-" +
            std::to_string(kNameAttempts - 1) + extension + " is taken";
    return {};
}
