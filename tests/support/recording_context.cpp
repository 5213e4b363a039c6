/*
 * Implements the recording job context: each override first updates the field a dialog would show,
 * then passes one text line to Record, which appends it to lines and only then calls onRecord.
 * ShowCompletion and ShowSystemError both feed messages, and Launch sets button and running state
 * without recording any line.
 */
#include "tests/support/recording_context.h"

std::string JobPhaseName(JobPhase phase)
{
    switch (phase) {
    case JobPhase::CheckingImage:
        return "CheckingImage";
    case JobPhase::ImageChecked:
        return "ImageChecked";
    case JobPhase::Compressing:
        return "Compressing";
    case JobPhase::CompressionEnded:
        return "CompressionEnded";
    case JobPhase::ReadEnded:
        return "ReadEnded";
    case JobPhase::WriteEnded:
        return "WriteEnded";
    }
    // Reached for any value the switch does not name; a phase cast from 7 gives "JobPhase(7)".
    return "JobPhase(" + std::to_string(static_cast<int>(phase)) + ")";
}

void RecordingContext::SetStatus(const std::string& text)
{
    status = text;
    Record("SetStatus(" + text + ")");
}

void RecordingContext::SetTitle(const std::string& text)
{
    title = text;
    Record("SetTitle(" + text + ")");
}

void RecordingContext::SetProgressRange(int low, int high)
{
    rangeLow = low;
    rangeHigh = high;
    Record("SetProgressRange(" + std::to_string(low) + "," + std::to_string(high) + ")");
}

void RecordingContext::SetProgressPos(int newPosition)
{
    position = newPosition;
    Record("SetProgressPos(" + std::to_string(newPosition) + ")");
}

void RecordingContext::SetBusy(bool on)
{
    busy = on;
    Record(std::string("SetBusy(") + (on ? "on" : "off") + ")");
}

void RecordingContext::ShowMessage(const std::string& text, const std::string& caption)
{
    messages.push_back(caption + "|" + text);
    Record("ShowMessage(" + caption + "|" + text + ")");
}

void RecordingContext::ShowSystemError(const std::string& text)
{
    messages.push_back(std::string(kSystemErrorCaption) + "|" + text);
    Record(std::string("SystemError(") + kSystemErrorCaption + "|" + text + ")");
}

void RecordingContext::ShowCompletion(const std::string& text, const std::string& caption,
                                      const std::string& sha256)
{
    // The hash goes in before ShowMessage records, so an onRecord callback on that ShowMessage
    // line already finds it in completionHashes.
    completionHashes.push_back(sha256);
    ShowMessage(text, caption);
}

void RecordingContext::SetJobPhase(JobPhase phase)
{
    phases.push_back(phase);
    Record("SetJobPhase(" + JobPhaseName(phase) + ")");
}

void RecordingContext::SetJobButton(JobKind kind, JobButtonState state)
{
    buttons[kind] = state;
    // Any kind other than Read is spelled "write", and any state other than Idle "busy".
    Record(std::string("SetJobButton(") + (kind == JobKind::Read ? "read" : "write") + "," +
           (state == JobButtonState::Idle ? "idle" : "busy") + ")");
}

void RecordingContext::Launch(JobKind kind)
{
    buttons[kind] = JobButtonState::Busy;
    // No Record call here, so Launch adds nothing to lines and leaves the IndexOf results of later
    // lines unchanged.
    m_bRunning = 1;
}

int RecordingContext::IndexOf(const std::string& line) const
{
    for (std::size_t i = 0; i < lines.size(); ++i)
        if (lines[i] == line)
            return static_cast<int>(i);
    return -1;
}

void RecordingContext::Record(const std::string& line)
{
    lines.push_back(line);
    // The line is already in lines when the callback runs; lines the callback records in turn
    // follow it.
    if (onRecord)
        onRecord(line);
}
