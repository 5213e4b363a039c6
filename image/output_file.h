// Output files that replace what was at their path only once they are
// complete, and files kept under a name that nothing had.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

// One output file (an image the user asked for).  A regular file, or a name
// with nothing there, is written under a fresh name in the same directory,
// created exclusively, and renamed into place by Commit; until then, and
// after Abandon, whatever was at the path stays as it was.  A device or a
// pipe given as the output is written directly: it has nothing to replace.
//
// A new file gets the permissions fopen would give it (0666 less the
// umask); a file that is replaced keeps its permission bits.  A link is
// followed: the file it names is replaced and the link stays.  The working
// file is registered as unfinished until it is in place or removed, so a
// forced stop removes it too, and held while it is open
// (image/leftover_work.h), so that a later run removes it when this one
// was killed.
class COutputFile {
public:
    COutputFile() = default;
    ~COutputFile();
    COutputFile(const COutputFile&) = delete;
    COutputFile& operator=(const COutputFile&) = delete;

    // Creates the working file for path.  Returns false, with the system's
    // reason naming the path in error, when it cannot be created.
    bool Open(const std::string& path, std::string& error);

    // The open stream to write to; null before Open or after Commit/Abandon.
    std::FILE* Stream() const { return m_stream; }

    // Where the bytes go until Commit: the temporary name, or the path
    // itself when written directly.
    const std::string& WorkingPath() const { return m_workingPath; }

    // True when the output is a device or pipe written in place.
    bool IsDirect() const { return m_direct; }

    // True when Open found a regular file at the path (links followed):
    // the file that Commit would replace.
    bool ReplacesAFile() const { return m_replacesAFile; }

    // Writes out and closes the file, then puts it in place.  Returns false,
    // with a reason, when that fails; the working file is then removed and
    // what was at the path is unchanged.
    bool Commit(std::string& error);

    // Writes out and closes the file like Commit, but puts it under a name
    // that nothing had (as KeepUnderFreeName does) rather than at the path,
    // which stays as it was.  Returns that name.  When no such name can be
    // had, the working file itself stays, no longer unfinished, and its
    // path is returned with the reason in error.  Returns an empty string,
    // with a reason, when writing out fails; the working file is then
    // removed.  Not for a device or pipe.
    std::string CommitUnderFreeName(const std::string& stem, const std::string& extension,
                                    std::string& error);

    // Closes and removes the working file; what was at the path stays.  A
    // device or pipe is only closed.
    void Abandon();

private:
    // Writes out and closes the stream.  Returns false, with a reason, when
    // that fails.
    bool WriteOutAndClose(std::string& error);

    std::string m_path;         // where the output belongs (links followed)
    std::string m_workingPath;  // where it is written until Commit
    std::FILE* m_stream = nullptr;
    bool m_direct = false;
    bool m_replacesAFile = false;
};

// Removes the working files of the output `path` that runs which were
// killed left beside it (no living process holds them), and returns their
// paths.
std::vector<std::string> RemoveLeftoversBeside(const std::string& path);

// Puts the file at source under the first name of stem + extension,
// stem + "-1" + extension, stem + "-2" + extension ... that nothing had,
// created exclusively, so no file is ever replaced.  The source is moved
// when it can be, else copied and then removed.  Returns the name, or an
// empty string, with a reason in error, when no such name could be had; the
// source then stays where it was.
std::string KeepUnderFreeName(const std::string& source, const std::string& stem,
                              const std::string& extension, std::string& error);

// Platform parts (output_file_posix.cpp, output_file_win32.cpp).

// Creates path exclusively for writing.  Returns null when it cannot; then
// `exists` tells whether the name was taken, and error gives the reason.
std::FILE* CreateExclusiveFile(const std::string& path, bool& exists, std::string& error);

// Gives the file open as `stream` the permission bits of the file at
// `model` (where the platform has such bits).
void CopyPermissionBits(const std::string& model, std::FILE* stream);

// Pushes the file's content to the medium.  Returns false when that fails.
bool SyncToMedium(std::FILE* stream);

// Renames from to to, replacing a file at to.  Returns false, with a reason,
// when that fails.
bool ReplaceByRename(const std::string& from, const std::string& to, std::string& error);

// The system's text for the last failure of a file operation.
std::string LastFileErrorText();
