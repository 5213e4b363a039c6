/*
 * Forwards a disk job's status, progress and messages to the series' host, tagged with the drive's
 * index.
 */
#include "series/series_disk_context.h"

void CSeriesDiskContext::SetStatus(const std::string& text)
{
    m_host.DiskStatus(m_driveIndex, text);
}

void CSeriesDiskContext::SetProgressRange(int low, int high)
{
    m_low = low;
    m_high = high;
}

void CSeriesDiskContext::SetProgressPos(int position)
{
    // Progress is shifted to start at zero: a range of 10 to 110 at position 60 reports 50 of 100.
    m_host.DiskProgress(m_driveIndex, position - m_low, m_high - m_low);
}

void CSeriesDiskContext::ShowMessage(const std::string& text, const std::string& caption)
{
    m_host.DiskMessage(m_driveIndex, text, caption);
}

void CSeriesDiskContext::ShowSystemError(const std::string& text)
{
    m_host.DiskMessage(m_driveIndex, text, kSystemErrorCaption);
}
