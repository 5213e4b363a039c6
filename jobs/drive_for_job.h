// The drive a job opens: the one its context names, told how the job waits
// where the drive must ask for the person's permission to open the device
// (disk/permission_request.h).  While it waits, the status says so
// (CJobContext::AskingPermission) and the job's Cancel drops the request;
// once the answer came, the status is `statusAfterwards` again.
#pragma once

#include "jobs/job_context.h"

#include <string>

enum class DriveNeed {
    Reading,  // a read: reading rights, and writing rights only to set the drive's format
    Writing,  // a write, or a rescue that reads sectors again past the caches
};

DriveName DriveForJob(CJobContext& context, DriveNeed need, const std::string& statusAfterwards);
