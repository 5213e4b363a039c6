// A job context without windows for tests: it records every operation as a
// line of text and keeps the state a dialog would show.
#pragma once

#include "jobs/job_context.h"

#include <functional>
#include <map>
#include <ostream>
#include <string>
#include <vector>

// The phase's name as the recorded lines spell it: "CheckingImage".
std::string JobPhaseName(JobPhase phase);
// So that test failures name phases.
inline void PrintTo(JobPhase phase, std::ostream* os)
{
    *os << JobPhaseName(phase);
}

class RecordingContext : public CJobContext {
public:
    void SetStatus(const std::string& text) override;
    void SetTitle(const std::string& text) override;
    void SetProgressRange(int low, int high) override;
    void SetProgressPos(int position) override;
    void SetBusy(bool on) override;
    void ShowMessage(const std::string& text, const std::string& caption) override;
    // Recorded as "SystemError(CAPTION|TEXT)", and among the messages.
    void ShowSystemError(const std::string& text) override;
    // Recorded as the message alone; the hash goes to completionHashes.
    void ShowCompletion(const std::string& text, const std::string& caption,
                        const std::string& sha256) override;
    void SetJobPhase(JobPhase phase) override;
    void SetJobButton(JobKind kind, JobButtonState state) override;

    // Prepares the state a launching command leaves: the kind's button
    // busy, m_bRunning 1.
    void Launch(JobKind kind);

    // Called after each recorded line; tests use it to press Cancel at a
    // chosen moment.
    std::function<void(const std::string& line)> onRecord;

    std::vector<std::string> lines;
    std::vector<std::string> messages;  // "CAPTION|TEXT", boxes and system errors alike
    std::vector<std::string> completionHashes;  // the SHA-256 of each completion message
    std::string status;
    std::string title;
    int rangeLow = 0;
    int rangeHigh = 100;
    int position = 0;
    bool busy = false;
    std::vector<JobPhase> phases;  // in the order the job set them
    std::map<JobKind, JobButtonState> buttons;

    // Index of the first recorded line equal to line, or -1.
    int IndexOf(const std::string& line) const;

private:
    void Record(const std::string& line);
};
