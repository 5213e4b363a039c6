// The passes of a rescue over a drive (disk/drive.h), in the order that keeps the
// good part of a failing disk safe before the bad part is stressed again:
//
//  1. copying: the disk a track at a time (each run of untried sectors of
//     a track in one transfer); the sectors a failed transfer did move are
//     kept, and where the drive named the sector it failed at, that sector
//     is bad and the copying goes on after it in the same track; the rest
//     of a transfer that failed elsewhere is marked non-trimmed and left
//     for later;
//  2. scraping: the sectors of the failed tracks one by one, from the
//     medium itself, the odd sectors of a track and then the even ones;
//     each becomes finished or bad;
//  3. retrying: up to `retries` passes over the bad sectors, alternating
//     direction (the first goes backwards), moving the head away and back
//     before the sectors of each track.
//
// Sectors already finished are never read.  A damaged sector is gone over
// by at most one read in the copying pass, one in the scraping pass (none
// when the copying named it) and one per retry pass: no more often than
// GNU ddrescue goes over it with as many retries.  At the end, each sector
// still bad is examined (Drive::Examine): a drive that knows why it failed
// says so, and where it knows the sector's best bytes they go to the image,
// the sector staying bad in the map.  The map is the only record of
// what was done: every sector read is handed to the image first, and the
// checkpoint (which saves image and map) runs after every track that
// changed and at the end of every phase, so a stop at any moment costs at
// most one track.
#pragma once

#include "disk/disk_format.h"
#include "disk/drive.h"
#include "rescue/rescue_map.h"
#include "rescue/sector_notes.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

enum class RescueEnd {
    Done,       // every phase ran; the map says what is still bad
    Cancelled,  // the running flag was cleared; the map says how far it got
    Failed,     // a checkpoint failed (the image or map could not be saved)
    // Not one sector of a disk with nothing rescued yet could be read in
    // the copying pass; nothing was saved (the checkpoint saw no sector).
    NothingRead,
};

class RescuePasses {
public:
    // Puts a sector read into the image (in memory; the checkpoint saves it).
    using PutSector = std::function<void(int sector, const std::uint8_t* data)>;
    // Saves image and map.  Returns false when they could not be saved.
    using Checkpoint = std::function<bool()>;

    // Reads `drive`, which addresses sectors by `geometry`.
    RescuePasses(Drive& drive, const DiskGeometry& geometry, RescueMap& map, PutSector put,
                 Checkpoint checkpoint, const std::atomic<int>& running, int retries);

    // Runs the phases from where the map stands.
    RescueEnd Run();

    // Off, the best bytes of a bad sector are not put in the image (it
    // keeps zeros there, GNU ddrescue's convention).  On by default.
    void KeepBestBytes(bool keep) { m_keepBestBytes = keep; }
    // What the drive said of sectors in this run (Drive::Examine).
    const SectorNotes& Notes() const { return m_notes; }


private:
    bool Copying();
    // Reads sectors start .. start + count - 1 of one track in one transfer
    // and records what came of it; returns how many sectors from `start`
    // it settled, the rest of the run staying untried.
    int CopyRun(int start, int count, std::uint8_t* data);
    bool Scraping();
    std::vector<int> ScrapingOrder(int track) const;
    bool Retrying(int pass);
    bool ReadSingle(int sector);
    // A read of this very sector failed: it is bad, and weak for this run.
    void MarkFailed(int sector);
    void MoveHeadAwayAndBack(int cylinder, int head);
    // A sector rescued and never failed in this run, on the half of the
    // disk away from `cylinder`, as far from it as there is one; nothing
    // when that half has none.
    std::optional<int> FarReadSector(int cylinder, int head) const;
    // Asks the drive about a sector just read or failed; keeps its note.
    SectorFinding Examine(int sector, std::uint8_t* buffer);
    void KeepBestBytesOfBadSectors();
    bool Stopped() const { return m_running.load() == 0; }
    bool StopHere();
    RescueEnd Ending() const;
    bool Save();

    Drive& m_drive;
    DiskGeometry m_geometry;
    RescueMap& m_map;
    PutSector m_put;
    Checkpoint m_checkpoint;
    const std::atomic<int>& m_running;
    int m_retries;
    bool m_saveFailed = false;
    bool m_copyingTried = false;
    int m_copyingRead = 0;
    // By sector number: a read of the sector itself failed in this run,
    // even where a later one rescued it.
    std::vector<bool> m_failed;
    bool m_keepBestBytes = true;
    SectorNotes m_notes;
};
