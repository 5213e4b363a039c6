// The interface between a drive (disk/drive.h) and the backend that reaches
// it: the platform's (one file each: backend_posix.cpp, backend_winnt.cpp,
// backend_win9x.cpp) or one that stands in for it, such as the drive model
// of sim/.  A backend is an object holding the state of one drive; two
// backends never share any.
#pragma once

#include "disk/disk_format.h"
#include "disk/permission_request.h"

#include <cstdint>
#include <memory>
#include <string>

// How far a read that failed got, as the drive or the system told it:
// sectors 0 .. arrived - 1 of the run are in the buffer, and the failure
// lies within the `failing` sectors after them.  failing is 1 where the
// drive named the very sector (a floppy controller's result says where it
// stopped), more where the system reads in larger units and fails a whole
// unit (a cache page), and 0 where nobody told: then the failure lies
// anywhere in the rest of the run.  Both 0 say nothing, and every backend
// may always answer that.
struct ReadShortfall {
    int arrived = 0;
    int failing = 0;
};

// Tells a failed read's shortfall to a caller that asked for it.
inline void TellShortfall(ReadShortfall* shortfall, int arrived, int failing)
{
    if (shortfall != nullptr)
        *shortfall = ReadShortfall{arrived, failing};
}

// What a drive that decodes the recording itself (a flux image) knows of
// a sector beyond the outcome of its read.  A drive behind a controller
// knows nothing more, and says so: an empty note, no bytes.
struct SectorFinding {
    // For a person: why the sector's read failed ("CRC error: bytes kept
    // from 3 revolutions", "not found"), or what is odd about a sector read
    // ("revolutions with good CRCs disagree ..."); empty when nothing.
    std::string note;
    // The sector's read failed, yet its best bytes are known and were put
    // in the buffer asked for: a rescue may keep them in the image.
    bool bytesKept = false;
};

// Sectors are addressed by number (0 to the geometry's TotalSectors() - 1),
// in the geometry the drive gave the backend (UseGeometry); a backend that
// addresses by cylinder, head and sector converts with it.  Every operation
// that fails returns 1 and leaves its error for LastErrorText; 0 is success.
class SectorBackend {
public:
    virtual ~SectorBackend() = default;

    // Move `count` consecutive sectors of one track in one transfer,
    // starting at sector number `first`, between the drive and buffer[0 ..
    // count * kBytesPerSector - 1].  On a failed read, `shortfall` (which
    // may be null) is set to what is known of how far it got; the buffer
    // beyond the sectors that arrived is unknown.
    virtual int ReadSectors(std::uint8_t* buffer, int first, int count,
                            ReadShortfall* shortfall) = 0;
    virtual int WriteSectors(const std::uint8_t* buffer, int first, int count) = 0;
    virtual int Flush() = 0;
    virtual void Reset() = 0;    // release the drive, then probe it
    virtual void Release() = 0;  // release the drive without probing
    // Reads one sector from the medium itself, past every cache of the
    // system between it and the drive, with ReadSectors' results.  By
    // default a plain read, for drives read uncached anyway.
    virtual int ReadFromMedium(std::uint8_t* buffer, int n)
    {
        return ReadSectors(buffer, n, 1, nullptr);
    }
    // From now until the drive is released, ReadSectors reads the medium
    // itself, past every cache on the way (the system's and the drive
    // driver's).  Called after Flush.  Nothing to do by default, for drives
    // whose reads pass no cache (the BIOS services, a drive model).
    virtual int ReadUncached() { return 0; }
    // Find the geometry of the disk now in the drive, the way this kind of
    // drive tells it (a file's size, the driver's detected format, the
    // device's capacity); where the drive cannot tell a format from its
    // neighbour, the boot sector settles it (disk/boot_sector.h).  Return
    // 0 with `geometry` set; on failure 1, with `refusal` saying why when
    // the drive answered but no usable geometry came of it, else with the
    // error left for LastErrorText.
    virtual int Measure(DiskGeometry& geometry, std::string& refusal) = 0;
    // The system's text for this backend's last failure, as a person reads
    // it; empty when the system has no text for it.
    virtual std::string LastErrorText() const = 0;
    // What is known of sector number n beyond its read (SectorFinding);
    // where the bytes of a sector whose read fails are known and `buffer`
    // is not null, they go to buffer[0 .. kBytesPerSector - 1], and the
    // note says they were kept.  Nothing by default.
    virtual SectorFinding Examine(int n, std::uint8_t* buffer)
    {
        (void)n;
        (void)buffer;
        return {};
    }
    // A drive whose medium is the file a write makes (a flux image) takes
    // the format of the image about to be written: it then measures as
    // that format, and the write lays out every track anew.  False, by
    // default, for a drive holding a disk, whose format is the disk's.
    virtual bool TakesFormat(const DiskFormat& format)
    {
        (void)format;
        return false;
    }
    // True where the drive must be reset after the last sector of every
    // track that moved (the Windows 9x BIOS services).
    virtual bool ResetsAfterEveryTrack() const { return false; }

    // The geometry sector numbers refer to from now on.
    void UseGeometry(const DiskGeometry& geometry) { m_geometry = geometry; }
    const DiskGeometry& Geometry() const { return m_geometry; }

    // How to ask for rights the system refuses, for a backend that can
    // (disk/permission_request.h); the others never ask.
    void AskPermissionAs(const PermissionRequest& request) { m_permission = request; }
    const PermissionRequest& Permission() const { return m_permission; }

private:
    DiskGeometry m_geometry = StandardFormat().geometry;
    PermissionRequest m_permission;
};
