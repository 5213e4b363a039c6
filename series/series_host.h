// What hosts a series (the command line today, a series window later)
// implements: the series tells it, drive by drive, what happens.  Drives
// are named by their index in SeriesSettings::drives.  Every call comes
// from the thread that runs that drive's series, so calls for different
// drives may come at the same time: a host serialises what it shows.
#pragma once

#include "rescue/rescue_map.h"
#include "series/catalogue.h"

#include <string>

// A disk whose image is in its place, with its catalogue row.
struct SavedDisk {
    CatalogueRow row;
    std::string imagePath;
    std::string mapPath;  // the rescue map beside an image with sectors not read; else empty
};

class CSeriesHost {
public:
    virtual ~CSeriesHost() = default;

    // The drive waits for a disk: the first (`nextDisk` false, said only
    // when the drive is empty at the start) or the next one, after a disk
    // was read and until it is taken out and another put in.
    virtual void WaitingForDisk(int drive, bool nextDisk) = 0;
    // A disk was found and its reading begins.
    virtual void DiskStarted(int drive) = 0;
    // The disk's image and catalogue row are saved.
    virtual void DiskSaved(int drive, const SavedDisk& disk) = 0;
    // The reading of the disk was stopped: what was read is kept at
    // imagePath with its map, from which a rescue goes on.
    virtual void DiskKeptUnfinished(int drive, const std::string& imagePath, const std::string& mapPath) = 0;
    // The disk could not be imaged (the reading's own messages came
    // before, through DiskMessage); `reason` says what became of it.
    virtual void DiskFailed(int drive, const std::string& reason) = 0;

    // The reading's status, progress and messages, as a job gives them to
    // its context (jobs/job_context.h).
    virtual void DiskStatus(int drive, const std::string& text) = 0;
    virtual void DiskProgress(int drive, int position, int total) = 0;
    virtual void DiskMessage(int drive, const std::string& text, const std::string& caption) = 0;
    // Watches the map of the disk being read (a disk picture); null for
    // none.  Called before each disk.
    virtual RescueMapListener* MapListenerOf(int /*drive*/) { return nullptr; }
};
