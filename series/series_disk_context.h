// The job context a series gives the reading of each disk in one drive:
// it carries the drive and the working image, and hands the job's status,
// progress and messages to the series' host with the drive's index.
#pragma once

#include "jobs/job_context.h"
#include "series/series_host.h"

class CSeriesDiskContext : public CJobContext {
public:
    CSeriesDiskContext(CSeriesHost& host, int drive) : m_host(host), m_driveIndex(drive) {}

    void SetStatus(const std::string& text) override;
    void SetTitle(const std::string&) override {}
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int position) override;
    void SetBusy(bool) override {}
    void ShowMessage(const std::string& text, const std::string& caption) override;
    void ShowSystemError(const std::string& text) override;
    void SetJobPhase(JobPhase) override {}
    void SetJobButton(JobKind, JobButtonState) override {}

private:
    CSeriesHost& m_host;
    int m_driveIndex;
    int m_low = 0;
    int m_high = 0;
};
