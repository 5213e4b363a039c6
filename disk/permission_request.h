// What a drive needs from its job when the system does not give it the
// rights to the device by itself and it must ask for them (on Linux,
// udisks2 asks polkit, which may ask the person for their password through
// the session's agent).  The job says how much it needs, hears when the
// asking starts and ends, and can stop waiting.
#pragma once

#include <functional>
#include <string>

struct PermissionRequest {
    // The job writes to the drive or reads sectors again past its caches (a
    // write, a rescue): the drive asks for reading and writing at once.
    // Otherwise it asks for reading, and for writing only where it must set
    // the drive's format.
    bool forWriting = false;
    // Called before the drive asks, with the device's path: the job shows
    // that it waits; where a person could not otherwise be asked (a
    // terminal without a graphical agent), the front end provides the
    // means before it returns.  May be empty.
    std::function<void(const std::string& device)> asking;
    // Called once the answer came, whatever it was.  May be empty.
    std::function<void()> answered;
    // Asked about every 100 ms while the drive waits; false drops the
    // request.  Empty: the drive waits for the answer.
    std::function<bool()> stillWanted;
};
