// Opening a block device through udisks2, the desktop's disk service, for a
// drive the process itself has no right to.  udisks2 asks polkit whether the
// person may (a password asked once by the session's agent, as GNOME Disks
// does), opens the device itself and hands the descriptor over.
#pragma once

#include <functional>
#include <string>

enum class UdisksAccess { Read, ReadWrite };

struct UdisksOpening {
    enum class Outcome {
        Opened,       // `fd` is the device, open as asked; the caller owns it
        Unavailable,  // no system bus, no udisks2 on it, or it does not know the device
        Refused,      // polkit did not grant it
        Dismissed,    // the person dismissed the request for a password
        Cancelled,    // the caller stopped waiting
        Failed,       // udisks2 failed, or answered with something that is not the device
    };
    Outcome outcome = Outcome::Unavailable;
    int fd = -1;
    // For every outcome but Opened: what udisks2 or the system said, made
    // safe to show (printable ASCII, bounded).
    std::string reason;
};

// How a request waits for its answer.
struct UdisksWait {
    // Polkit may ask the person through their agent; otherwise it answers
    // from its rules alone.
    bool interactive = true;
    // Called once udisks2 knows the device, just before it is asked to open
    // it (when the person may be asked); may be empty.
    std::function<void()> asking;
    // Asked about every 100 ms while the answer is awaited; false drops the
    // request (Cancelled).  Empty: the answer is awaited.
    std::function<bool()> stillWanted;
};

// Asks udisks2 on the system bus for the block device whose node is
// `devicePath` and opens it with `access` and the further open() flags
// `extraFlags` (such as O_DIRECT, O_NONBLOCK).  Blocks until the answer, as
// `wait` says.  Everything udisks2 answers is checked: the descriptor must
// be a block device, the very device of `devicePath`, open with the access
// asked for.
UdisksOpening OpenThroughUdisks(const std::string& devicePath, UdisksAccess access, int extraFlags,
                                const UdisksWait& wait);
