// Numbers of the main dialog's controls.  They are the controls' identity:
// the dialog template, the lock sets of its jobs and both hosts name them by
// number.
#pragma once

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

