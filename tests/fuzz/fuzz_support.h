// What the fuzzers share: a job context that shows nothing, and a private
// scratch directory for the files an input becomes.
#pragma once

#include "jobs/job_context.h"

#include <cstddef>
#include <cstdint>
#include <string>

class SilentContext : public CJobContext {
public:
    void SetStatus(const std::string&) override {}
    void SetTitle(const std::string&) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetBusy(bool) override {}
    void ShowMessage(const std::string&, const std::string&) override {}
    void ShowSystemError(const std::string&) override {}
    void SetJobPhase(JobPhase) override {}
    void SetJobButton(JobKind, JobButtonState) override {}
};

// A directory of its own under $TMPDIR, made once per process; TMPDIR is
// pointed at it, so that the temporary images of the code under test land
// there too.
const std::string& ScratchDirectory();

// Writes the input to `name` in the scratch directory and returns its path.
std::string WriteScratchFile(const std::string& name, const std::uint8_t* data, std::size_t size);

// True when the scratch directory holds anything but the file `name` (and
// the per-user directory of temporary files, empty).
bool HasFilesBesides(const std::string& name);

// Ends the run as a finding, naming the property that failed.
[[noreturn]] void PropertyFailed(const char* what);
