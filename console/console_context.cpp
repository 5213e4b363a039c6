/*
 * Shows a job's status and progress bar on one line that is redrawn in place, or prints each new
 * status as a line of its own. Every public method takes one mutex, so the worker's and the main
 * thread's output never interleave; RedrawLine and EndLineLocked expect it to be held. An open
 * line is ended before messages and hashes, so they start on a fresh line.
 */
#include "console/console_context.h"

namespace {
constexpr int kBarWidth = 30;
}

CConsoleJobContext::CConsoleJobContext(std::FILE* progressStream, std::FILE* messageStream,
                                       ProgressOutput output)
    : m_progressStream(progressStream), m_messageStream(messageStream), m_output(output)
{
}

void CConsoleJobContext::SetStatus(const std::string& text)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool changed = text != m_status;
    m_status = text;
    // In Lines mode a status equal to the last prints nothing; in the other modes every call
    // redraws and so opens the line.
    if (m_output != ProgressOutput::Lines) {
        RedrawLine();
    } else if (changed) {
        std::fprintf(m_progressStream, "%s\n", m_status.c_str());
        std::fflush(m_progressStream);
    }
}

// The title repeats the percentage that the status line already shows.
void CConsoleJobContext::SetTitle(const std::string&) {}

void CConsoleJobContext::SetProgressRange(int low, int high)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_low = low;
    m_high = high;
}

void CConsoleJobContext::SetProgressPos(int position)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_position = position;
    // Position and busy changes redraw only once a status has opened the line, so no bar appears
    // before the first status.
    if (m_output != ProgressOutput::Lines && m_lineOpen)
        RedrawLine();
}

void CConsoleJobContext::SetBusy(bool on)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    m_busy = on;
    if (m_output != ProgressOutput::Lines && m_lineOpen)
        RedrawLine();
}

void CConsoleJobContext::ShowMessage(const std::string& text, const std::string& caption)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    // Ends the open bar line so "CAPTION: TEXT" starts on a line of its own.
    EndLineLocked();
    std::fprintf(m_messageStream, "%s: %s\n", caption.c_str(), text.c_str());
    std::fflush(m_messageStream);
}

void CConsoleJobContext::ShowSystemError(const std::string& text)
{
    ShowMessage(text, kSystemErrorCaption);
}

void CConsoleJobContext::ShowCompletion(const std::string& text, const std::string& caption,
                                        const std::string& sha256)
{
    ShowMessage(text, caption);
    // ShowMessage has taken and released the mutex by now; locking it before the call would
    // deadlock, since std::mutex is not recursive.
    std::lock_guard<std::mutex> lock(m_mutex);
    std::fprintf(m_progressStream, "%s\n", DiskHashLine(sha256).c_str());
    std::fflush(m_progressStream);
}

void CConsoleJobContext::AskingPermission(const std::string& device)
{
    CJobContext::AskingPermission(device);
    // Ends the open line before the agent may prompt for a password.
    FinishOutput();
    m_agent.EnsureRunning();
}

void CConsoleJobContext::FinishOutput()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    EndLineLocked();
}

void CConsoleJobContext::RedrawLine()
{
    const std::string line = m_status + " " + ProgressBar();
    // One write for the whole redraw: each write to a console can cost a
    // round trip to the console's host.
    std::string redraw;
    if (m_output == ProgressOutput::EraseCodes) {
        redraw = "\r\033[K" + line;
    } else {
        // Without erase codes, spaces cover the tail of a longer previous line: 50 characters
        // shown and 45 new ones need 5 spaces.
        const std::size_t cover = m_lineLength > line.size() ? m_lineLength - line.size() : 0;
        redraw = "\r" + line + std::string(cover, ' ');
    }
    std::fwrite(redraw.data(), 1, redraw.size(), m_progressStream);
    std::fflush(m_progressStream);
    m_lineOpen = true;
    m_lineLength = line.size();
}

std::string CConsoleJobContext::ProgressBar() const
{
    if (m_busy)
        return "[" + std::string(kBarWidth / 2 - 2, ' ') + "busy" +
               std::string(kBarWidth - kBarWidth / 2 - 2, ' ') + "]";
    int filled = 0;
    if (m_high > m_low)
        filled = (m_position - m_low) * kBarWidth / (m_high - m_low);
    filled = filled < 0 ? 0 : (filled > kBarWidth ? kBarWidth : filled);
    return "[" + std::string(filled, '#') + std::string(kBarWidth - filled, '.') + "]";
}

void CConsoleJobContext::EndLineLocked()
{
    // Nothing to end when no redrawn line is open.
    if (!m_lineOpen)
        return;
    std::fputc('\n', m_progressStream);
    std::fflush(m_progressStream);
    m_lineOpen = false;
    m_lineLength = 0;
}
