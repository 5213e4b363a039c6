/*
 * Copies the context's drive and sets its permission callbacks, so the wait shows in the status
 * and can be cancelled.
 */
#include "jobs/drive_for_job.h"

DriveName DriveForJob(CJobContext& context, DriveNeed need, const std::string& statusAfterwards)
{
    DriveName drive = context.m_drive;
    drive.permission.forWriting = need == DriveNeed::Writing;
    drive.permission.asking = [&context](const std::string& device) {
        context.AskingPermission(device);
    };
    drive.permission.answered = [&context, statusAfterwards] { context.SetStatus(statusAfterwards); };
    // Cancel clears m_bRunning, which withdraws the request.
    drive.permission.stillWanted = [&context] { return context.m_bRunning != 0; };
    return drive;
}
