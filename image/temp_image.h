// Temporary files of one job: the raw image "tmp.$$$" that holds a disk
// between reading and compressing or between unpacking and writing, and the
// compressed image on its way into a self-extracting program.
//
// Every job gets a directory of its own, created fresh and exclusively inside
// a place only this user can reach, so two jobs running at once (two drives,
// a read beside a write) never share a file, and nobody else can put or swap
// a file there.  The directory goes, with all it holds, when the job's
// CJobTempDir goes, unless the job keeps it because it holds the user's
// data; until then it is registered as unfinished (image/unfinished_files.h),
// so a forced stop removes it as well.  While it exists it is held
// (image/leftover_work.h), so that a later run can tell the directory of a
// run that was killed and remove it.
#pragma once

#include "image/leftover_work.h"

#include <string>
#include <vector>

// How the name of a job's directory begins.
inline constexpr const char* kJobDirectoryPrefix = "job-";

// Name of the raw image inside a job's directory.
inline constexpr const char* kTemporaryRawImageName = "tmp.$$$";

class CJobTempDir {
public:
    CJobTempDir() = default;
    ~CJobTempDir();
    CJobTempDir(const CJobTempDir&) = delete;
    CJobTempDir& operator=(const CJobTempDir&) = delete;

    // Creates the job's directory, once; later calls only report whether it
    // exists.  Returns false, with the reason in error (which names the
    // directory and says why it is refused or cannot be made, without a
    // closing full stop), when no safe place can be had.
    bool Create(std::string& error);

    bool IsCreated() const { return !m_path.empty(); }

    // The path of `name` inside the directory; Create must have succeeded.
    std::string FilePath(const std::string& name) const;
    const std::string& Path() const { return m_path; }

    // Leaves the directory and its files in place when this object goes,
    // even on a forced stop, and never takes it for a leftover: they hold
    // data the user has been told about.
    void Keep();

private:
    std::string m_path;
    bool m_kept = false;
    CWorkDirectoryHold m_hold;
};

// Removes the directories of this user's jobs that ended without removing
// them (killed, or the machine went down) and returns their paths; a kept
// one stays.
std::vector<std::string> RemoveLeftoverJobDirectories();

// Creates a fresh directory for one job in the platform's temporary place
// and returns its path; false, with a reason, when no safe one can be had.
// Platform code: temp_image_posix.cpp, temp_image_win32.cpp.
bool CreateJobDirectory(std::string& path, std::string& error);

// Whether JobDirectoriesPlace makes the place when it is not there yet.
enum class PlaceUse { Make, LookOnly };

// The place of this user's job directories, where it is safe to use;
// false, with a reason, otherwise (with LookOnly, also when it is not
// there).  Platform code too.
bool JobDirectoriesPlace(PlaceUse use, std::string& place, std::string& error);

// The name of the empty file that marks a kept job directory.
inline constexpr const char* kKeptMarkerName = "kept";
