// A series of disks: one disk after another, from one drive or several,
// each read into an image in one folder, named by a pattern, recorded in
// the folder's catalogue.  The person only takes a disk out and puts the
// next one in.
//
// For each drive the series waits for a disk (disk/disk_change.h), reads
// it as a rescue (jobs/rescue_job.h) under a working name in the folder,
// and once the disk is read moves the image to its name and appends its
// row to the catalogue.  A disk whose sectors all read keeps no map; one
// with sectors that could not be read keeps its map beside the image.  A
// disk left in the drive is never read again: the drive waits until it is
// taken out or another is put in.  Each drive runs on a thread of its own
// (RunDrive); the numbers and the catalogue are shared.
//
// Stop ends the series: the drives that wait stop waiting, and a disk
// being read stops as a cancelled rescue does, its image and map kept
// under a name of the series, from which `read --rescue` goes on.
#pragma once

#include "disk/disk_change.h"
#include "disk/drive_name.h"
#include "jobs/rescue_job.h"
#include "series/name_pattern.h"
#include "series/series_host.h"
#include "series/series_names.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

class CSeriesDiskContext;

struct SeriesSettings {
    std::string folder;
    NamePattern pattern;
    std::string kind = "img";  // the images' extension: img, cim or exe
    std::vector<DriveName> drives;
    int count = 0;  // disks in all before the series ends; 0 for no end
    int retries = 3;
    // How long a drive waits between two looks for a disk change.
    std::chrono::milliseconds lookInterval{1000};
    std::string commandLine;     // for the rescue maps' header
    std::string stubDirectory;   // where a self-extracting image's stub is looked for first
    std::string installedStub;   // the stub installed with the program
    // Makes the watch of a drive; empty: WatchDiskChanges on its path.
    std::function<std::unique_ptr<DiskChangeWatch>(const DriveName&)> watchOf;
    // Waits between two looks; empty: the drive's thread sleeps, waking
    // early on Stop.
    std::function<void(std::chrono::milliseconds)> pause;
};

// How the series went, so far or in the end.
struct SeriesTally {
    int saved = 0;           // disks whose image and row were saved
    int withBadSectors = 0;  // of them, those with sectors that could not be read
    int failed = 0;          // disks that could not be imaged, or whose row could not be saved
    int keptUnfinished = 0;  // disks whose reading was stopped
};

class CSeries {
public:
    CSeries(SeriesSettings settings, CSeriesHost& host);
    ~CSeries();
    CSeries(const CSeries&) = delete;
    CSeries& operator=(const CSeries&) = delete;

    // Makes the folder where it is missing and reads its catalogue, so the
    // numbers go on after it.  Returns false, with the reason, when the
    // folder cannot hold the series or its catalogue is refused
    // (series/catalogue.h); `skipped` tells of catalogue lines ignored.
    bool Open(std::string& error, int& skipped);

    // Runs drive `index`'s series on the calling thread until the count is
    // reached or Stop.
    void RunDrive(int index);

    // Runs every drive's series, each on a thread of its own, and returns
    // when all have ended.
    void RunAllDrives();

    // Asks the series to end, from any thread.
    void Stop();
    bool StopAsked() const { return m_stop.load(); }

    SeriesTally Tally() const;
    std::string CataloguePath() const;

private:
    bool TakeSlot();
    void ReturnSlot();
    bool WaitForAnotherDisk(DiskChangeWatch& watch, int index, bool afterDisk);
    void Pause();
    // Reads the disk in the drive; true when its image was saved.
    bool ReadDisk(int index);
    bool SaveDisk(int index, const std::string& working, RescueResult& result,
                  const std::string& started);
    void KeepUnfinished(int index, const std::string& working, const std::vector<std::uint8_t>& disk);
    std::string WorkingImagePath(int index) const;
    bool StartJob(CSeriesDiskContext& context);
    void EndJob(CSeriesDiskContext& context);

    SeriesSettings m_settings;
    CSeriesHost& m_host;
    CSeriesNames m_names;
    std::string m_workingTag;  // tells this run's working names from another's
    std::atomic<bool> m_stop{false};
    std::atomic<int> m_slotsLeft;
    mutable std::mutex m_mutex;  // guards the tally, the catalogue's appends and m_running
    std::condition_variable m_stopped;
    SeriesTally m_tally;
    std::vector<CSeriesDiskContext*> m_running;  // the contexts of the disks being read
};
