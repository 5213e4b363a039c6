// Working files of a living run, and the ones a stopped run left behind.
//
// A job's working files (the image being written beside its target, a
// job's own temporary directory) carry a lock for as long as the process
// that made them has them open.  On POSIX it is an advisory flock on the
// open file or directory, which the system drops when the process ends,
// however it ends (SIGKILL, the OOM killer, a power cut that reboots), so a
// later run can tell a leftover from the work of a run still going and
// remove it.  On Windows nothing is locked and nothing is taken for left
// over: there a job's directory between two steps holds no open file, and
// could not be told from a leftover.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Marks the open working file as in use for as long as it stays open.
void HoldWorkFile(std::FILE* stream);

// Holds a job's directory as in use while the object lives.
class CWorkDirectoryHold {
public:
    CWorkDirectoryHold() = default;
    ~CWorkDirectoryHold() { Release(); }
    CWorkDirectoryHold(const CWorkDirectoryHold&) = delete;
    CWorkDirectoryHold& operator=(const CWorkDirectoryHold&) = delete;

    // Takes the directory's lock; false when the system refuses.
    bool Hold(const std::string& path);
    void Release();

private:
    int m_handle = -1;
};

// Removes, from `directory`, the entries whose names `isWork` accepts that
// belong to this user and that no living process holds, each with all it
// holds, and returns their paths.  An entry made a moment ago that is
// still empty is left alone: its maker may not have taken its lock yet.
std::vector<std::string> RemoveLeftoverWork(const std::string& directory,
                                            const std::function<bool(const std::string&)>& isWork);
