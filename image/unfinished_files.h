// The files and directories that a running job has made and that are of no
// use unfinished: the image being written, a job's temporary directory.  A
// front end that has to stop without waiting for its job (a second Ctrl-C
// while the drive does not answer) removes them on its way out, so even a
// forced stop leaves no half image behind.
//
// Every function may be called from any thread.  A path is registered right
// after it was created by the job itself, never before, so that nothing that
// was there already can be taken for it.
#pragma once

#include <string>

enum class UnfinishedKind {
    File,       // removed when it is a regular file (never a device or pipe)
    Directory,  // a job's own directory, removed with all it holds
};

void RegisterUnfinished(const std::string& path, UnfinishedKind kind);

// The path is complete, handed over or removed by the job itself.
void ForgetUnfinished(const std::string& path);

// Removes every registered path, newest first, and keeps the register
// closed afterwards: a job that tries to register another path waits for
// ever.  Only for a process that ends right after.
void RemoveUnfinishedBeforeExit();

// Registers a path for as long as it lives, unless Release is called.
class CUnfinishedPath {
public:
    CUnfinishedPath() = default;
    CUnfinishedPath(const std::string& path, UnfinishedKind kind) { Register(path, kind); }
    ~CUnfinishedPath() { Release(); }
    CUnfinishedPath(const CUnfinishedPath&) = delete;
    CUnfinishedPath& operator=(const CUnfinishedPath&) = delete;

    void Register(const std::string& path, UnfinishedKind kind);
    void Release();

private:
    std::string m_path;
};
