// Takes the README's pictures of the rescue window during and after a real
// rescue of a damaged stand-in drive: the bad drive library must be
// preloaded (LD_PRELOAD) with MIRVEL_BAD_DRIVE unset; this program points
// it at its own drive file.
// Usage: mirvel_rescue_screenshots OUTPUT_DIRECTORY
#include "app/qt/rescue_dlg.h"
#include "jobs/rescue_job.h"
#include "tests/support/fat_test_disk.h"
#include "tests/support/recording_context.h"
#include "tests/support/virtual_drive.h"

#include <QApplication>
#include <QTest>

#include <atomic>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

namespace {
// Passes everything on to the window, and holds the job once, at the first
// sector of the retry pass, until the picture of the middle is taken.
class PausingListener : public RescueMapListener {
public:
    explicit PausingListener(RescueMapListener& window) : m_window(window) {}

    void MapBegins(const RescueMap& map, const DiskGeometry& geometry) override
    {
        m_window.MapBegins(map, geometry);
    }
    void SectorChanged(int sector, SectorState state) override { m_window.SectorChanged(sector, state); }
    void PositionChanged(RescuePhase phase, int pass, int sector) override
    {
        m_window.PositionChanged(phase, pass, sector);
        if (phase != RescuePhase::Retrying || m_held)
            return;
        m_held = true;
        std::unique_lock<std::mutex> lock(m_lock);
        m_paused = true;
        m_changed.wait(lock, [this] { return m_released; });
    }

    bool Paused()
    {
        std::lock_guard<std::mutex> lock(m_lock);
        return m_paused;
    }
    void Release()
    {
        {
            std::lock_guard<std::mutex> lock(m_lock);
            m_released = true;
        }
        m_changed.notify_all();
    }

private:
    RescueMapListener& m_window;
    std::mutex m_lock;
    std::condition_variable m_changed;
    bool m_paused = false;
    bool m_released = false;
    bool m_held = false;
};
}  // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: mirvel_rescue_screenshots OUTPUT_DIRECTORY\n");
        return 2;
    }
    const QString directory = argv[1];
    VirtualDrive drive;
    WriteWholeFile(drive.drivePath(), FatTestDisk());
    // Bad sectors in the file, in the FAT's second copy and in free space;
    // a flaky one that the retry brings back.
    qputenv("MIRVEL_BAD_DRIVE", drive.drivePath().c_str());
    qputenv("MIRVEL_BAD_SECTORS", "12,34,1500,1501,2600");
    qputenv("MIRVEL_FLAKY_SECTORS", "700:2");

    CRescueDlg window;
    window.resize(980, 520);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return 1;
    const std::string image = drive.PathFor("letters.img");
    RecordingContext context;
    context.Launch(JobKind::Read);
    context.m_strSavePath = image;
    PausingListener listener(window.StartLive(image, ""));
    RescueRequest request;
    request.retries = 2;
    request.listener = &listener;
    RescueResult result;
    std::atomic<bool> done{false};
    std::thread job([&] {
        result = RunRescueJob(context, request);
        done = true;
    });
    while (!listener.Paused() && !done)
        QTest::qWait(20);
    QTest::qWait(300);
    window.grab().save(directory + "/rescue-running.png");
    listener.Release();
    while (!done)
        QTest::qWait(20);
    job.join();
    window.Ended(result.outcome == JobOutcome::Succeeded, result.report);
    QTest::qWait(300);
    window.grab().save(directory + "/rescue-done.png");
    return 0;
}
