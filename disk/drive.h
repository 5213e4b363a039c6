// A drive as a value: what a job holds while it works on one drive.
//
// A drive is opened from its name (disk/drive_name.h); it knows its path,
// the format of the disk in it (found once, when it is opened), its
// backend with that backend's state, its lock and its last error, and it
// moves whole sectors by number.  Two drives share nothing: two jobs may
// work on two drives in one process at the same time.  One drive is used
// from one thread at a time.
//
// Underneath, the drive is asked for whole tracks (disk/track_buffer.h): a
// read may come from a track read ahead, and a write may wait in the
// buffer until its track is complete, Flush or Reset; a failure is still
// reported for the sector that failed.  Every operation that fails returns
// 1 and leaves the system's text for LastErrorText; 0 is success.
#pragma once

#include "disk/disk_format.h"
#include "disk/drive_name.h"
#include "disk/sector_backend.h"
#include "disk/track_buffer.h"

#include <cstdint>
#include <memory>
#include <string>

// The disk in the drive, as a drive found it.
struct DiskInDrive {
    const DiskFormat* format = nullptr;  // set when found
    // Said when the boot sector describes another geometry than the drive
    // reports; the drive's is used.  The read job fills it in from the
    // sector 0 it reads (BootSectorDisagreement), which costs no transfer
    // of its own; empty when they agree or the disk has no boot sector that
    // says.
    std::string bootSectorNote;
    // Why no format was found: the system's text for a drive that cannot be
    // reached, or what the drive reported that is no known format.
    std::string failure;
};

// How a job starts with the drive it opens.
enum class DriveStart {
    AsItIs,      // the format is asked of the drive at once
    AfterReset,  // the drive is reset first (ResetDrive), then asked
};

class Drive {
public:
    // The drive `name` names, not opened yet: its backend opens it at the
    // first transfer.  Sectors are addressed by the standard 1.44 MB
    // geometry until FindFormat or UseGeometry.
    explicit Drive(const DriveName& name);
    // Writes out what waits and releases the drive.
    ~Drive();
    Drive(const Drive&) = delete;
    Drive& operator=(const Drive&) = delete;

    const std::string& Path() const { return m_path; }
    const DiskGeometry& Geometry() const { return m_geometry; }

    // Finds the format of the disk now in the drive: a regular file
    // standing in for a drive by its size, a floppy drive by what its
    // driver detected, a USB drive by its capacity; the boot sector decides
    // where the drive cannot tell.  On success the drive addresses sectors
    // by the format's geometry.  Returns disk.format, nullptr on failure
    // with disk.failure saying why.
    const DiskFormat* FindFormat(DiskInDrive& disk);

    // Offers the drive the format of an image about to be written; true
    // when it takes it (disk/sector_backend.h, TakesFormat), and
    // FindFormat then finds that format.
    bool TakesFormat(const DiskFormat& format);

    // Makes the drive address sectors by `geometry` (writing out what it
    // holds first), as FindFormat does; for tests that move sectors directly.
    void UseGeometry(const DiskGeometry& geometry);

    // Reads sector number n into buffer[0 .. kBytesPerSector - 1].  On the
    // Windows 9x BIOS services the drive is reset after the last sector of
    // every track that moved.
    int ReadSector(std::uint8_t* buffer, int n);

    // Reads `count` consecutive sectors of one track from sector number
    // `first` in one transfer, straight from the drive: nothing read ahead
    // is used or kept.  After a failure `shortfall` says which sectors at
    // the start of the run are in the buffer and where the failure lies, as
    // far as the drive told (disk/sector_backend.h), and the rest of the
    // buffer is unknown.  For a rescue, which keeps every sector that did
    // arrive.
    int ReadSectorRun(std::uint8_t* buffer, int first, int count, ReadShortfall& shortfall);

    // Reads sector number n from the medium itself, past the system's
    // caches (on a Linux block device: the floppy driver's buffers dropped,
    // then O_DIRECT), so that a sector tried again is really tried again.
    int ReadSectorFromMedium(std::uint8_t* buffer, int n);

    // What the drive knows of sector number n beyond its read (a flux
    // image's decoder does: disk/sector_backend.h), with the best bytes of
    // a sector that fails where they are known and buffer is not null.
    SectorFinding Examine(int n, std::uint8_t* buffer);

    // Hands sector number n over for writing, as ReadSector's reset rule.
    int WriteSector(const std::uint8_t* buffer, int n);

    // Forces every sector written so far onto the medium, including those
    // still waiting for the rest of their track.
    int Flush();

    // Makes the reads that follow come from the medium itself, so that a
    // disk just written can be checked: the sectors still waiting are
    // written and flushed as by Flush, the tracks read ahead are forgotten,
    // and until the drive is released (ResetDrive, Release) every read passes
    // the system's caches and the drive driver's.
    int ReadFromMedium();

    // Writes out the sectors still waiting, forgets every track read ahead,
    // releases the drive and probes it once; the next transfer opens it
    // afresh and reads from the disk now in the drive.  The outcome is not
    // reported.
    void ResetDrive();

    // Writes out the sectors still waiting, forgets every track read ahead
    // and closes the drive if it is open, without probing it, letting
    // other programs at it: the next transfer opens the disk that is in the
    // drive then.
    void Release();

    // The system's text for the drive's last failure, for the job to show;
    // empty when the system has no text for it.
    std::string LastErrorText() const;

private:
    void ResetAfterTrack(int n);

    std::string m_path;
    std::unique_ptr<SectorBackend> m_backend;
    TrackBuffer m_trackBuffer;
    DiskGeometry m_geometry = StandardFormat().geometry;
};

// Opens the drive `name` names for a job: reset first where `start` says,
// then its format found.  Returns the drive, or nullptr with disk.failure
// saying why, the drive released.
std::unique_ptr<Drive> OpenDrive(const DriveName& name, DiskInDrive& disk, DriveStart start);

// Opens the drive `name` names for a write of an image of `imageFormat`
// (null when the image is of no known format's size), as it is: a drive
// that makes its medium as it is written (a flux image) takes the image's
// format, any other has its disk's format found.
std::unique_ptr<Drive> OpenDriveToWrite(const DriveName& name, DiskInDrive& disk,
                                        const DiskFormat* imageFormat);
