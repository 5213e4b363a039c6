// Numbers of the main dialog's controls.  They are the controls' identity:
// the job-lock sets name them by number.
#pragma once

#include <array>

enum ControlId : int {
    kIdOk = 1,              // "&Done"
    kIdBrowseSave = 1000,   // Read group "&Browse"
    kIdSavePath = 1001,     // edit beside "Save Image as:"
    kIdCompressed = 1002,   // hidden "&Compressed" check box
    kIdBrowseOpen = 1003,   // Write group "&Browse"
    kIdOpenPath = 1004,     // edit beside "Open Image File:"
    kIdStatus = 1005,       // status line
    kIdProgress = 1007,     // progress bar
    kIdStart = 1008,        // read job's button
    kIdWrite = 1009,        // write job's button
    kIdHomepage = 1010,
    kIdRescue = 1013,       // Read group "Resc&ue": a rescue of the drive into the image
};

// The controls each job disables at launch, in the order they are enabled
// again at its end.
inline constexpr std::array<int, 8> kReadJobLockSet = {
    kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave, kIdWrite, kIdOk, kIdCompressed,
    kIdRescue};
inline constexpr std::array<int, 9> kWriteJobLockSet = {
    kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave, kIdStart, kIdWrite, kIdOk,
    kIdCompressed, kIdRescue};
