// The rescue job: reads a damaged disk into an image as far as it can be
// read, keeping a GNU ddrescue map beside the image, and resumes from such
// a map (rescue/rescue_passes.h says how the disk is read).
//
// The image is always a whole disk, unreadable sectors zeros.  A raw image
// is updated in place; a compressed or self-extracting one is worked on as
// a raw image beside it (IMAGE.part) and packed at the end of every run,
// cancelled or not, after which the working file goes.  The map always
// describes the image beside it: the working file while it exists, else
// the image.
#pragma once

#include "jobs/job_context.h"
#include "jobs/job_outcome.h"
#include "rescue/rescue_map.h"

#include <string>

struct RescueRequest {
    std::string mapPath;      // empty: the image's path + ".map"
    int retries = 3;          // retry passes over the bad sectors
    std::string commandLine;  // for the map's header
    // Watches the map while the job runs (a dialog's disk picture); called
    // on the job's thread.  May be null.
    RescueMapListener* listener = nullptr;
};

struct RescueResult {
    JobOutcome outcome = JobOutcome::Failed;
    // The image and map are whole but some sectors could not be read.
    bool sectorsUnreadable = false;
    std::string report;  // the end report, when the rescue ran
};

// Runs the job on the calling thread for the image at
// context.m_strSavePath (its kind follows m_bCompressed and
// m_bSelfExtract).  Failures are shown through the context ("File Error",
// "Rescue"); the report is returned, not shown.  Releases the drive at
// its start and end.
RescueResult RunRescueJob(CJobContext& context, const RescueRequest& request);

// The working raw image of a packed image.
std::string RescueWorkingPath(const std::string& imagePath);
