/*
 * Runs a series of disk readings on a worker thread and reports its events on the console through
 * CConsoleSeriesHost. The worker calls the host's callbacks while the main thread calls Finish and
 * Say, so every write goes through one mutex. An event line first ends any open progress line, so
 * it never lands on top of the redrawn status. The main thread polls every 50 ms: a cleared
 * running flag becomes one call to Stop, and a forced stop exits at once. After the worker ends,
 * the tally decides the exit status.
 */
#include "console/series_console.h"

#include "console/interrupt.h"
#include "console/job_runner.h"
#include "console/terminal.h"
#include "disk/drive_option.h"
#include "rescue/shown_name.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>
#include <vector>

namespace {
// How often the waiting thread looks for an interrupt.
constexpr std::chrono::milliseconds kInterruptPoll(50);

class CConsoleSeriesHost : public CSeriesHost {
public:
    // m_names holds each drive's shown name in the order of settings.drives, and the callbacks
    // index it by their drive number.
    explicit CConsoleSeriesHost(const SeriesSettings& settings)
        : m_output(ProgressOutputOf(stdout))
    {
        for (const DriveName& drive : settings.drives)
            m_names.push_back(ShownText(DriveDisplayName(drive.path)));
        m_prefixed = settings.drives.size() > 1;
    }

    void WaitingForDisk(int drive, bool nextDisk) override
    {
        // `drive` must be a valid index into settings.drives, because m_names is indexed without a
        // bounds check.
        Line(stdout, drive, (nextDisk ? "Insert the next disk into " : "Insert a disk into ") + m_names[drive]);
    }

    void DiskStarted(int drive) override { Line(stdout, drive, "Reading the disk in " + m_names[drive]); }

    void DiskSaved(int drive, const SavedDisk& disk) override
    {
        const CatalogueRow& row = disk.row;
        // With an empty label and one bad sector this reads, for example, "Saved X: F, no label, 1
        // bad sector, SHA-256 H", with the map and duplicate parts added only when present.
        std::string text = "Saved " + row.image + ": " + row.format + ", " +
                           (row.label.empty() ? "no label" : "label " + row.label) + ", " +
                           std::to_string(row.sectorsBad) + " bad sector" + (row.sectorsBad == 1 ? "" : "s");
        if (!disk.mapPath.empty())
            text += " (map " + ShownText(disk.mapPath) + ")";
        text += ", SHA-256 " + row.sha256;
        if (!row.duplicateOf.empty())
            text += ", same as " + ShownText(row.duplicateOf);
        Line(stdout, drive, text);
    }

    void DiskKeptUnfinished(int drive, const std::string& imagePath, const std::string& mapPath) override
    {
        Line(stdout, drive,
             "Stopped: what was read is kept in " + ShownText(imagePath) + " with its map " +
                 ShownText(mapPath) + "; mirvel-cli read --rescue --drive " + m_names[drive] + " " +
                 ShownText(imagePath) +
                 " goes on from there");
    }

    void DiskFailed(int drive, const std::string& reason) override
    {
        Line(stderr, drive, "Batch: " + ShownText(reason));
    }

    void DiskStatus(int drive, const std::string& text) override
    {
        // For a file or pipe no status text is written at all, so only event lines appear there.
        if (m_output == ProgressOutput::Lines)
            return;
        std::lock_guard<std::mutex> lock(m_mutex);
        m_status = Prefix(drive) + ShownText(text);
        Redraw();
    }

    // The progress counts are not shown; the status text alone carries progress.
    void DiskProgress(int, int, int) override {}

    void DiskMessage(int drive, const std::string& text, const std::string& caption) override
    {
        Line(stderr, drive, caption + ": " + text);
    }

    // Ends the progress line, for the summary.
    void Finish()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        EndProgressLine();
    }

    // Drive -1 gives no prefix, so summary lines are never labelled with a drive.
    void Say(const std::string& text) { Line(stdout, -1, text); }

private:
    std::string Prefix(int drive) const
    {
        // With two or more drives, drive 1's lines start with m_names[1] and ": "; with a single
        // drive, or for drive -1, the prefix is empty.
        return m_prefixed && drive >= 0 ? m_names[static_cast<std::size_t>(drive)] + ": " : std::string();
    }

    void Line(std::FILE* stream, int drive, const std::string& text)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        // Lines for stderr also end the progress line first, because both streams usually share
        // one terminal.
        EndProgressLine();
        std::fprintf(stream, "%s%s\n", Prefix(drive).c_str(), text.c_str());
        std::fflush(stream);
    }

    void Redraw()
    {
        // If the previous status was 12 characters and the new one is 8, Overwrite pads 4 spaces
        // to cover the old tail, while EraseCodes relies on the \033[K erase instead.
        const std::string erase = m_output == ProgressOutput::EraseCodes ? "\033[K" : "";
        std::string shown = m_status;
        if (m_output == ProgressOutput::Overwrite && shown.size() < m_shownLength)
            shown.append(m_shownLength - shown.size(), ' ');
        std::fprintf(stdout, "\r%s%s", shown.c_str(), erase.c_str());
        std::fflush(stdout);
        // The unpadded length is recorded, so the next redraw pads only up to what this status
        // really showed.
        m_shownLength = m_status.size();
        m_lineOpen = true;
    }

    void EndProgressLine()
    {
        if (!m_lineOpen)
            return;
        // Resetting m_shownLength means the next status starts a fresh line with no padding to
        // cover.
        std::fputc('\n', stdout);
        m_lineOpen = false;
        m_shownLength = 0;
    }

    std::mutex m_mutex;
    ProgressOutput m_output;
    std::vector<std::string> m_names;
    bool m_prefixed = false;
    std::string m_status;
    bool m_lineOpen = false;
    std::size_t m_shownLength = 0;
};

int ExitStatusOf(const SeriesTally& tally, bool interrupted)
{
    // An interrupt outranks failures, and failures outrank bad sectors: three disks saved with one
    // bad and none failed give kExitSectorsUnreadable.
    if (interrupted)
        return CancelledExitStatus();
    if (tally.failed > 0)
        return kExitFailed;
    return tally.withBadSectors > 0 ? kExitSectorsUnreadable : kExitDone;
}
}  // namespace

int RunSeriesOnConsole(SeriesSettings settings)
{
    CConsoleSeriesHost host(settings);
    CSeries series(std::move(settings), host);
    std::string error;
    int skipped = 0;
    if (!series.Open(error, skipped)) {
        std::fprintf(stderr, "mirvel-cli: %s\n", ShownText(error).c_str());
        return kExitFailed;
    }
    if (skipped > 0)
        std::fprintf(stderr, "mirvel-cli: %d line%s of %s that %s no row of a series %s skipped\n", skipped,
                     skipped == 1 ? "" : "s", ShownText(series.CataloguePath()).c_str(),
                     skipped == 1 ? "is" : "are", skipped == 1 ? "was" : "were");
    // `running` dropping to 0 is treated as a stop request, and the polling loop below passes it
    // on to the series.
    std::atomic<int> running{1};
    CancelOnInterrupt(running);
    std::atomic<bool> done{false};
    std::thread worker([&] {
        series.RunAllDrives();
        done = true;
    });
    while (!done) {
        std::this_thread::sleep_for(kInterruptPoll);
        // StopAsked keeps Stop from being called again on every poll after the first request.
        if (running == 0 && !series.StopAsked())
            series.Stop();
        if (ForcedStopRequested()) {
            // Finish ends the progress line so the message starts on a line of its own; _Exit then
            // leaves the worker unjoined and skips all destructors.
            host.Finish();
            std::fprintf(stderr, "Stopped: without waiting for the drives (Ctrl-C twice); a disk being "
                                 "read keeps what its last saved map says\n");
            std::fflush(nullptr);
            std::_Exit(kExitForcedStop);
        }
    }
    worker.join();
    NoteJobEnded();
    host.Finish();
    const SeriesTally tally = series.Tally();
    host.Say(std::to_string(tally.saved) + " disk" + (tally.saved == 1 ? "" : "s") + " saved (" +
             std::to_string(tally.withBadSectors) + " with bad sectors), " + std::to_string(tally.failed) +
             " failed, " + std::to_string(tally.keptUnfinished) + " kept unfinished; catalogue " +
             ShownText(series.CataloguePath()));
    // A cleared flag counts as interrupted even when every disk still finished.
    return ExitStatusOf(tally, running == 0);
}
