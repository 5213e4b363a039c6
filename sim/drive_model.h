// A floppy drive on a virtual clock, for tests and the benchmark.  It holds
// a disk of any known format in memory (the disk's size names the format),
// serves the sector backend interface and adds up the time a real drive
// would need for every command, at the format's data rate and rotation,
// without ever sleeping.  The figures and where they come from are in
// drive_model.cpp.
//
// How a command is timed:
// - it reaches the drive one command latency after the previous command
//   ended (or after the model was made);
// - the head moves to the command's cylinder: a step time per cylinder plus
//   a settle time once; choosing the other head costs nothing;
// - a transfer of k consecutive sectors waits until the first sector's ID
//   field comes round (a command that arrives after that field has begun
//   to pass waits for the next turn), then lasts until the data field of
//   the k-th sector has passed: k sector times, less the gap after the last;
//   a read that meets a sector that does not read ends there, after the
//   mechanics' failedReadTurns further turns of retries;
// - reset costs a command latency; flush and release cost nothing (the
//   model writes through).
// The clock starts with the index hole under the head at cylinder 0 and the
// motor at speed.
#pragma once

#include "disk/disk_format.h"
#include "disk/drive_name.h"
#include "disk/sector_backend.h"

#include <cstdint>
#include <functional>
#include <set>
#include <string>
#include <vector>

// The drive's mechanics and its link to the host; times are in nanoseconds.
// The medium's data rate and rotation come from the disk's format.
struct DriveMechanics {
    std::int64_t commandLatency = 100'000;  // 0.1 ms: a controller on the mainboard
    std::int64_t stepTime = 3'000'000;      // per cylinder the head moves
    std::int64_t settleTime = 15'000'000;   // once per move, before reading or writing
    // Turns the controller and its driver spend retrying a sector that does
    // not read before they report it; 0 leaves their retries out.
    int failedReadTurns = 0;

    static DriveMechanics BuiltIn();  // 0.1 ms a command
    static DriveMechanics Usb();      // 3 ms a command
    static DriveMechanics WithLatency(std::int64_t commandLatency);
};

class DriveModel {
public:
    // A drive holding `disk`, which must be as long as a known format's
    // disk (std::invalid_argument otherwise).
    DriveModel(DriveMechanics mechanics, std::vector<std::uint8_t> disk);

    // A disk change: another disk, of any known format, is in the drive
    // from now on.
    void InsertDisk(std::vector<std::uint8_t> disk);
    const std::vector<std::uint8_t>& Disk() const { return m_disk; }
    const DiskFormat& Format() const { return *m_format; }

    // From now on a transfer that covers this sector number fails there:
    // the sectors before it move, it and those after it do not.  As with a
    // real drive, only a single-sector transfer's error text names the
    // sector; a read's shortfall names it always, as a floppy controller's
    // result bytes name the sector where it stopped.
    void FailReadingAt(int sectorNumber);
    void FailWritingAt(int sectorNumber);

    // Time the drive has needed so far, and the data transfers asked of it.
    double ElapsedSeconds() const;
    int Transfers() const { return m_transfers; }
    // How often reads went over this sector of the disk in the drive: the
    // reads that moved it and those that failed at it (a read that fails
    // stops there and goes over no sector after it).  The wear a rescue
    // puts on a damaged sector.
    int ReadsOver(int sectorNumber) const;

    // Called after every data transfer with its first sector number and
    // its sector count, once the disk shows its effect.
    std::function<void(int firstSectorNumber, int count)> onTransfer;

    // The drive alone: every track of the disk, in order, moved in one pass
    // from its first sector with no command latency.  That is about one turn
    // per track plus, at each cylinder step, the step, the settle and the
    // wait for sector 1 to come round again.  Nothing that asks this drive
    // for the whole disk through commands can be faster.
    static double FloorSeconds(const DriveMechanics& mechanics,
                               const DiskFormat& format = StandardFormat());

    // The sector backend operations (see disk/sector_backend.h), addressed
    // as the drive's controller addresses them.
    int ReadSectors(std::uint8_t* buffer, int cylinder, int sector, int head, int count,
                    ReadShortfall* shortfall = nullptr);
    int WriteSectors(const std::uint8_t* buffer, int cylinder, int sector, int head, int count);
    void Reset();
    // The geometry of the disk in the drive, as a drive reports it.
    DiskGeometry Geometry() const { return m_format->geometry; }
    // The text of the last transfer that failed.
    const std::string& LastErrorText() const { return m_lastError; }

private:
    bool CheckAddress(int cylinder, int sector, int head, int count);
    // Advances the clock over one command that moves sectors sector ..
    // sector + count - 1 of the cylinder; returns how many of them moved
    // before a failing one.
    int Transfer(int cylinder, int sector, int head, int count, const std::set<int>& failing,
                 const char* verb);

    DriveMechanics m_mechanics;
    const DiskFormat* m_format = nullptr;
    std::vector<std::uint8_t> m_disk;
    std::set<int> m_readFailures;
    std::set<int> m_writeFailures;
    std::vector<int> m_readsOver;  // by sector number
    std::int64_t m_now = 0;
    int m_cylinder = 0;
    int m_transfers = 0;
    std::string m_lastError;
};

// A name that opens the drive `model` stands for, through a backend of its
// own, wherever a drive is opened (a job, a dialog); `path` names the drive
// in messages.  The model must outlive every drive opened from the name.
DriveName ModelDrive(DriveModel& model, const std::string& path = DefaultDrivePath());
