/*
 * Turns job kinds and phases into lists of control switches. Two fixed arrays hold the lock sets
 * and LockSetOf picks one. ControlSwitchesOf answers most phases with one switch of a job button;
 * at a job's end it returns every control of that kind's lock set, turned on through AllOn.
 */
#include "dialog/job_controls.h"

#include "dialog/control_ids.h"

#include <array>

namespace {
// The read set holds kIdWrite but not kIdStart.
constexpr std::array<int, 8> kReadJobLockSet = {
    kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave, kIdWrite, kIdOk, kIdCompressed,
    kIdRescue};
// The write set is the read set with kIdStart placed before kIdWrite, nine entries in all.
constexpr std::array<int, 9> kWriteJobLockSet = {
    kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave, kIdStart, kIdWrite, kIdOk,
    kIdCompressed, kIdRescue};

// Keeps the order of `controls`, so controls are enabled in lock-set order.
std::vector<ControlSwitch> AllOn(std::span<const int> controls)
{
    std::vector<ControlSwitch> switches;
    for (int id : controls)
        switches.push_back({id, true});
    return switches;
}
}  // namespace

std::span<const int> LockSetOf(JobKind kind)
{
    if (kind == JobKind::Read)
        return kReadJobLockSet;
    return kWriteJobLockSet;
}

std::vector<ControlSwitch> ControlSwitchesOf(JobPhase phase)
{
    switch (phase) {
    case JobPhase::CheckingImage:
        return {{kIdWrite, false}};
    case JobPhase::ImageChecked:
        return {{kIdWrite, true}};
    case JobPhase::Compressing:
        return {{kIdStart, false}};
    case JobPhase::CompressionEnded:
        return {{kIdStart, true}};
    case JobPhase::ReadEnded:
        return AllOn(LockSetOf(JobKind::Read));
    case JobPhase::WriteEnded:
        return AllOn(LockSetOf(JobKind::Write));
    }
    // Reached only for a value that is none of the enumerators; the caller then switches nothing.
    return {};
}
