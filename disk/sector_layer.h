// Single-sector access to the floppy drive.
//
// A job first asks FindDiskFormat for the disk in the drive; from then on
// every call moves exactly one 512-byte sector addressed by cylinder,
// sector (from 1) and head within that disk's geometry -- note the argument
// order.  Underneath, the
// drive is asked for whole tracks (see disk/track_buffer.h): a read may come
// from a track read ahead, and a write may wait in the buffer until its
// track is complete, FlushDrive or ResetDrive; a failure is still reported
// for the sector that failed.  The layer keeps process-wide state without
// locks: it must be used from one thread at a time (one job runs at a time).
#pragma once

#include "disk/disk_format.h"
#include "disk/sector_backend.h"

#include <cstdint>
#include <string>

// Nonzero when the Windows 9x backend (BIOS services through VWIN32) is in
// use, zero for the raw-volume backend.  Always zero on POSIX systems.
extern int g_bWin9x;

// Reads one sector into buffer[0..511].  Returns 0 on success, 1 on failure;
// on failure the buffer is untouched when the drive could not be opened, and
// the error is left for ShowLastError.
int ReadSector(std::uint8_t* buffer, std::uint16_t cylinder, std::uint16_t sector,
               std::uint16_t head);

// Reads `count` consecutive sectors of one track (sector + count - 1 within
// the track) in one transfer, straight from the drive: nothing read ahead
// is used or kept.  Returns 0 on success and 1 on failure, with the error
// left for ShowLastError; after a failure `shortfall` says which sectors at
// the start of the run are in the buffer and where the failure lies, as far
// as the drive told (disk/sector_backend.h), and the rest of the buffer is
// unknown.  For a rescue, which keeps every sector that did arrive.
int ReadSectorRun(std::uint8_t* buffer, int cylinder, int sector, int head, int count,
                  ReadShortfall& shortfall);

// Reads one sector from the medium itself, past the system's caches (on a
// Linux block device: the floppy driver's buffers dropped, then O_DIRECT),
// so that a sector tried again is really tried again.  Results as
// ReadSector's.
int ReadSectorFromMedium(std::uint8_t* buffer, int cylinder, int sector, int head);

// Writes buffer[0..511] to one sector.  Returns 0 on success, 1 on failure,
// with the error left for ShowLastError.
int WriteSector(const std::uint8_t* buffer, std::uint16_t cylinder, std::uint16_t sector,
                std::uint16_t head);

// Forces every sector written so far onto the medium, including those still
// waiting for the rest of their track.  Returns 0 on success, 1 on failure,
// with the error left for ShowLastError.
int FlushDrive();

// Makes the reads that follow come from the medium itself, so that a disk
// just written can be checked: the sectors still waiting are written and
// flushed as by FlushDrive, the tracks read ahead are forgotten, and until
// the drive is released (ResetDrive, ReleaseDrive) every read passes the
// system's caches and the drive driver's.  Returns 0 on success, 1 on
// failure, with the error left for ShowLastError.
int ReadFromMedium();

// Writes out the sectors still waiting, forgets every track read ahead,
// releases the drive and probes it once; the next transfer opens it afresh
// and reads from the disk now in the drive.  The outcome is not reported.
void ResetDrive();

// Writes out the sectors still waiting, forgets every track read ahead and
// closes the drive if it is open, without probing it, letting other programs
// at it: the next transfer opens the disk that is in the drive then.  Every
// job releases the drive when it starts and when it ends (DriveSession), so
// that an idle program never keeps a drive locked.
void ReleaseDrive();

// The disk in the drive, as FindDiskFormat found it.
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

// Finds the format of the disk now in the drive: a regular file standing in
// for a drive by its size, a floppy drive by what its driver detected, a
// USB drive by its capacity; the boot sector decides where the drive cannot
// tell.  On success the layer addresses
// sectors by the format's geometry until the next call.  Returns
// disk.format, nullptr on failure with disk.failure saying why.
const DiskFormat* FindDiskFormat(DiskInDrive& disk);

// Makes the layer address sectors by `geometry` (writing out what it holds
// first), as FindDiskFormat does; for tests that move sectors directly.
void UseDiskGeometry(const DiskGeometry& geometry);

// Decides which backend the layer uses and stores the answer in g_bWin9x.
void DetectPlatform();

// Shows the system's text for the calling thread's last disk error as an
// ownerless message with the caption "Ooops!!! An Error".  Shows nothing when
// there is no text for the error.
void ShowLastError();

// The text ShowLastError would show, for a report that adds to it; empty
// when the system has no text for the error.
std::string LastErrorText();

// The drive the layer works on: a device such as /dev/fd0 or \\.\A:, or a
// regular file of one known format's size that stands in for a drive.  Changing it
// releases an open drive.
void SetDrivePath(const std::string& path);
const std::string& DrivePath();

// The platform's floppy drive.
const char* DefaultDrivePath();

// The platform's floppy drive as a person names it ("A:" on Windows), for
// help texts.
const char* DefaultDriveName();

// The device path of a drive as a person names it.  On Windows a drive
// letter with its colon ("B:", "b:") stands for the raw volume "\\.\B:";
// every other name, and every name on POSIX systems, is kept as it is.
std::string PlatformDrivePath(const std::string& name);
