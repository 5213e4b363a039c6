// The controls of the main dialog that a job's launch and its phases switch:
// which, and in which order people see them change.
#include "dialog/job_controls.h"

#include "dialog/control_ids.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {
// "1009 off": a switch as the hosts' EnableControl records read.
std::vector<std::string> Spelled(const std::vector<ControlSwitch>& switches)
{
    // Each switch becomes its id in decimal plus " on" or " off", kept in the order
    // ControlSwitchesOf returned them, so the comparisons check the order as well as the content.
    std::vector<std::string> spelled;
    for (const ControlSwitch& change : switches)
        spelled.push_back(std::to_string(change.controlId) + (change.on ? " on" : " off"));
    return spelled;
}

// One phase and the switches expected from it. The name becomes the generated test name through
// the lambda given to INSTANTIATE_TEST_SUITE_P, so it must be letters, digits and underscores
// only.
struct PhaseCase {
    const char* name;
    JobPhase phase;
    std::vector<std::string> switches;
};

// Lets gtest print a case by its name in failure messages.
void PrintTo(const PhaseCase& c, std::ostream* os)
{
    *os << c.name;
}

// The two job ends switch the same controls in the same order, except that the write's end puts
// "1008 on" before "1009 on". The other four phases each switch one control.
const PhaseCase kPhases[] = {
    {"checkingAnImageTakesAwayTheWritesCancel", JobPhase::CheckingImage, {"1009 off"}},
    {"aCheckedImageGivesItBack", JobPhase::ImageChecked, {"1009 on"}},
    {"compressingTakesAwayTheReadsCancel", JobPhase::Compressing, {"1008 off"}},
    {"theCompressionsEndGivesItBack", JobPhase::CompressionEnded, {"1008 on"}},
    {"aReadsEndEnablesItsLockSetInOrder",
     JobPhase::ReadEnded,
     {"1004 on", "1001 on", "1003 on", "1000 on", "1009 on", "1 on", "1002 on", "1013 on"}},
    {"aWritesEndAlsoEnablesStart",
     JobPhase::WriteEnded,
     {"1004 on", "1001 on", "1003 on", "1000 on", "1008 on", "1009 on", "1 on", "1002 on", "1013 on"}},
};

class PhaseControls : public testing::TestWithParam<PhaseCase> {};

TEST_P(PhaseControls, SwitchesTheseControlsInThisOrder)
{
    EXPECT_EQ(Spelled(ControlSwitchesOf(GetParam().phase)), GetParam().switches);
}

INSTANTIATE_TEST_SUITE_P(Phases, PhaseControls, testing::ValuesIn(kPhases),
                         [](const testing::TestParamInfo<PhaseCase>& info) { return info.param.name; });

// Both sets are copied into vectors, so their order is compared too. The write's set is the read's
// set with kIdStart inserted after kIdBrowseSave.
TEST(LockSet, TheReadSparesStartAndTheWriteLocksBothJobButtons)
{
    const std::vector<int> read(LockSetOf(JobKind::Read).begin(), LockSetOf(JobKind::Read).end());
    const std::vector<int> write(LockSetOf(JobKind::Write).begin(), LockSetOf(JobKind::Write).end());
    EXPECT_EQ(read, (std::vector<int>{kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave, kIdWrite,
                                      kIdOk, kIdCompressed, kIdRescue}));
    EXPECT_EQ(write, (std::vector<int>{kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave, kIdStart,
                                       kIdWrite, kIdOk, kIdCompressed, kIdRescue}));
}

// A job kind and the phases it passes through, replayed over the state its launch leaves.
struct JobCase {
    const char* name;
    JobKind kind;
    std::vector<JobPhase> phases;  // as the job sets them, its end last
};

void PrintTo(const JobCase& c, std::ostream* os)
{
    *os << c.name;
}

// The rejected image goes straight from CheckingImage to WriteEnded, which checks that the end
// alone turns back on what the check turned off.
const JobCase kJobs[] = {
    {"plainRead", JobKind::Read, {JobPhase::ReadEnded}},
    {"compressedRead", JobKind::Read,
     {JobPhase::Compressing, JobPhase::CompressionEnded, JobPhase::ReadEnded}},
    {"write", JobKind::Write, {JobPhase::CheckingImage, JobPhase::ImageChecked, JobPhase::WriteEnded}},
    {"writeOfARejectedImage", JobKind::Write, {JobPhase::CheckingImage, JobPhase::WriteEnded}},
};

class JobEnd : public testing::TestWithParam<JobCase> {};

// The launch disables the kind's lock set but its own button, as the
// dialog logic does; whatever the job's phases switched, its end leaves
// every control enabled.
TEST_P(JobEnd, LeavesEveryControlEnabled)
{
    // The map starts as the launch leaves the controls: every lock-set id off except the job's own
    // button. The own button is then set on even if the set lacks it. Each phase's switches are
    // replayed in order, with later ones overwriting earlier ones, so ids that only a phase
    // switches also enter the map.
    const JobKind kind = GetParam().kind;
    const int ownButton = kind == JobKind::Read ? kIdStart : kIdWrite;
    std::map<int, bool> enabled;
    for (int id : LockSetOf(kind))
        enabled[id] = id == ownButton;
    enabled[ownButton] = true;
    for (JobPhase phase : GetParam().phases)
        for (const ControlSwitch& change : ControlSwitchesOf(phase))
            enabled[change.controlId] = change.on;
    // Any id still off after the job's end fails, and the failure message names it.
    for (const auto& [id, on] : enabled)
        EXPECT_TRUE(on) << id;
}

INSTANTIATE_TEST_SUITE_P(Jobs, JobEnd, testing::ValuesIn(kJobs),
                         [](const testing::TestParamInfo<JobCase>& info) { return info.param.name; });
}  // namespace
