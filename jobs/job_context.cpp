/*
 * Gives CJobContext its default behaviour: the hash line in completion messages, the permission
 * wait as status text, no rescue offer, and the return to idle when a job ends.
 */
#include "jobs/job_context.h"

const char* IdleCaption(JobKind kind)
{
    return kind == JobKind::Read ? "&Start" : "W&rite";
}

std::string DiskHashLine(const std::string& sha256)
{
    return "SHA-256: " + sha256;
}

void CJobContext::ShowCompletion(const std::string& text, const std::string& caption,
                                 const std::string& sha256)
{
    ShowMessage(text + "\n\n" + DiskHashLine(sha256), caption);
}

std::string WaitingForPermissionText(const std::string& device)
{
    return "Waiting for permission to open " + device + " ...";
}

void CJobContext::AskingPermission(const std::string& device)
{
    SetStatus(WaitingForPermissionText(device));
}

bool CJobContext::OfferRescue(const std::string&, const std::string&)
{
    // Without an override, a failed read never goes on as a rescue.
    return false;
}

void CJobContext::ShowReady()
{
    SetTitle("Mirvel");
    SetStatus("Ready ");
}

void CJobContext::RestoreAfterJob(JobKind kind)
{
    SetJobPhase(kind == JobKind::Read ? JobPhase::ReadEnded : JobPhase::WriteEnded);
    SetJobButton(kind, JobButtonState::Idle);
    // Only a write shows the ready state here, because a read shows it itself before its last
    // message.
    if (kind == JobKind::Write)
        ShowReady();
    SetProgressPos(0);
    m_bRunning = 0;
}
