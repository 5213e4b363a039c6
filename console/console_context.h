// The job context of the command-line program: the status line and a
// progress bar on the terminal, message boxes as "CAPTION: TEXT" lines.
//
// On a terminal or a console the status and bar share one line that is
// redrawn in place (console/terminal.h says how); otherwise every new status
// is printed as a line of its own.  The job's worker thread and the main
// thread may both print, so output is serialised.
#pragma once

#include "console/terminal.h"
#include "console/text_agent.h"
#include "jobs/job_context.h"

#include <cstdio>
#include <mutex>
#include <string>

class CConsoleJobContext : public CJobContext {
public:
    CConsoleJobContext(std::FILE* progressStream, std::FILE* messageStream, ProgressOutput output);

    void SetStatus(const std::string& text) override;
    void SetTitle(const std::string& text) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int position) override;
    void SetBusy(bool on) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    // A message like any other, captioned kSystemErrorCaption.
    void ShowSystemError(const std::string& text) override;
    // The message as ShowMessage prints it, then "SHA-256: HASH" on the
    // progress stream, where a script reading the output finds it.
    void ShowCompletion(const std::string& text, const std::string& caption,
                        const std::string& sha256) override;
    // A terminal has no controls or buttons to change.
    void SetJobPhase(JobPhase) override {}
    void SetJobButton(JobKind, JobButtonState) override {}
    // The status says so on a line of its own, and at a terminal polkit's
    // text agent is there to ask for the password (console/text_agent.h).
    void AskingPermission(const std::string& device) override;

    // Ends the updating line so that later output starts on a fresh line.
    void FinishOutput();

private:
    void RedrawLine();
    std::string ProgressBar() const;
    void EndLineLocked();

    std::mutex m_mutex;
    std::FILE* m_progressStream;
    std::FILE* m_messageStream;
    ProgressOutput m_output;
    bool m_lineOpen = false;
    std::size_t m_lineLength = 0;  // of the text the open line shows
    std::string m_status;
    int m_low = 0;
    int m_high = 100;
    int m_position = 0;
    bool m_busy = false;
    TextAgent m_agent;
};
