// Runs the real read and write jobs on the drive model opened as a drive
// (sim/drive_model.h), with track transfers and with one transfer
// per sector, for a built-in controller's and a USB drive's command latency,
// and prints the modelled time per disk beside the drive's floor.  A write
// runs without and with its verification (the disk read back and compared);
// the floor of a verified write is that of a write plus a read.  A rescue
// runs on a disk with unreadable sectors on five tracks, where each failed
// read costs the controller's retries: `rescue-good` is the time until
// every good sector is in the image and the map, `rescue-all` the whole
// rescue with its retries, both against the floor of a clean read.  Every
// run is checked: the read's image and the written disk must equal the
// source, the rescue's image the disk with its bad sectors zeros, and no
// bad sector may have been gone over by more reads than the copying's one
// and one per retry pass.
//
// A series (`series`) images five disks one after another through the
// series of mirvel-cli batch, with a person taking 7.5 s to swap each disk
// while the drive is looked at once a second: its time, without the swaps,
// against the sum of the five disks' floors (goal: within 1.05x); the looks
// that find the drive empty cost nothing on the drive, but the look after a
// swap ends comes up to a second late, and that delay counts.  Each image
// must equal its disk.
//
// Usage: mirvel_drive_bench [--tsv]
//   --tsv  a header line, then one line per case with the tab-separated
//          columns operation, latency_ms, mode, modelled_s, floor_s, ratio.
// Exit status: 0 done, 1 a job failed or gave a wrong result, 2 usage.

#include "sim/drive_model.h"
#include "disk/disk_format.h"
#include "disk/sector_backend.h"
#include "jobs/read_job.h"
#include "jobs/rescue_job.h"
#include "jobs/write_job.h"
#include "series/series.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <string>
#include <vector>

namespace {
// A context without a window: it keeps the messages, nothing else.
class QuietContext : public CJobContext {
public:
    void SetStatus(const std::string&) override {}
    void SetTitle(const std::string&) override {}
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetBusy(bool) override {}
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        messages.push_back(caption + "|" + text);
    }
    void ShowSystemError(const std::string& text) override { ShowMessage(text, kSystemErrorCaption); }
    void SetJobPhase(JobPhase) override {}
    void SetJobButton(JobKind, JobButtonState) override {}

    std::vector<std::string> messages;
};

// The same bytes on every run, none of them alike by sector; another seed
// gives another disk.
std::vector<std::uint8_t> DiskContent(const DiskFormat& format, std::uint32_t seed = 0x9E3779B9u)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(format.geometry.TotalBytes()));
    std::uint32_t state = seed;
    for (std::uint8_t& byte : bytes) {
        state ^= state << 13;
        state ^= state >> 17;
        state ^= state << 5;
        byte = static_cast<std::uint8_t>(state);
    }
    return bytes;
}

std::vector<std::uint8_t> ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

void WriteFile(const std::string& path, const std::vector<std::uint8_t>& bytes)
{
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out)
        throw std::runtime_error("cannot write " + path);
}

// A private directory for the images, removed at the end.
class Scratch {
public:
    Scratch()
    {
        std::string pattern =
            (std::filesystem::temp_directory_path() / "mirvel-bench-XXXXXX").string();
        if (mkdtemp(pattern.data()) == nullptr)
            throw std::runtime_error("cannot create a scratch directory");
        m_directory = pattern;
        setenv("TMPDIR", m_directory.c_str(), 1);
    }
    ~Scratch()
    {
        std::error_code ignored;
        std::filesystem::remove_all(m_directory, ignored);
    }
    std::string PathFor(const char* name) const { return m_directory + "/" + name; }

private:
    std::string m_directory;
};

// What one failed read of a sector costs, in turns: a driver tries a
// failing sector several times, with a recalibration among them, before it
// reports it; eight turns is taken as a plausible cost.  Only the rescue
// rows meet sectors that fail.
constexpr int kFailedReadTurns = 3;

struct Case {
    const DiskFormat* format;
    // "read", "write", "verified" (a write read back), "rescue-good",
    // "rescue-all" or "series" (five disks, the floor five disks')
    const char* operation;
    double latencyMs;
    bool trackTransfers;

    DriveMechanics Mechanics() const
    {
        DriveMechanics mechanics =
            DriveMechanics::WithLatency(static_cast<std::int64_t>(latencyMs * 1e6 + 0.5));
        mechanics.failedReadTurns = kFailedReadTurns;
        return mechanics;
    }
};

struct Result {
    double modelled;
    double floor;
};

// The damaged disk of the rescue rows: sector 5 of five tracks spread over
// the disk never reads, and two neighbours of one of them neither.
std::vector<int> BadSectors(const DiskGeometry& geometry)
{
    std::vector<int> bad;
    for (int track : {10, 45, 80, 115, 150}) {
        const int fifth = track * geometry.SectorsPerTrack() + 4;
        bad.push_back(fifth);
        if (track == 80) {
            bad.push_back(fifth + 1);
            bad.push_back(fifth + 2);
        }
    }
    return bad;
}

// Notes the model's clock when the rescue leaves its passes that read
// good sectors (the copy, trimming and scraping) for the retries.
class GoodPartWatch : public RescueMapListener {
public:
    explicit GoodPartWatch(const DriveModel& model) : m_model(model) {}
    void SectorChanged(int, SectorState) override {}
    void PositionChanged(RescuePhase phase, int, int) override
    {
        if (m_seconds < 0 && (phase == RescuePhase::Retrying || phase == RescuePhase::Finished))
            m_seconds = m_model.ElapsedSeconds();
    }
    double Seconds() const { return m_seconds; }

private:
    const DriveModel& m_model;
    double m_seconds = -1;
};

[[noreturn]] void Inexact(const Case& c, const QuietContext& context)
{
    std::string said;
    for (const std::string& message : context.messages)
        said += " [" + message + "]";
    throw std::runtime_error(std::string(c.format->name) + " " + c.operation +
                             " did not give an exact copy:" + said);
}

// Rescues the damaged disk into a new raw image; returns the modelled time
// the row asks for.
double RunRescueCase(const Case& c, const Scratch& scratch)
{
    std::vector<std::uint8_t> disk = DiskContent(*c.format);
    DriveModel model(c.Mechanics(), disk);
    const std::vector<int> bad = BadSectors(c.format->geometry);
    for (int n : bad) {
        model.FailReadingAt(n);
        std::fill_n(disk.begin() + static_cast<long>(n) * DiskGeometry::kBytesPerSector,
                    DiskGeometry::kBytesPerSector, std::uint8_t{0});
    }
    QuietContext context;
    context.m_drive = ModelDrive(model);
    context.m_drive.trackTransfers = c.trackTransfers;
    context.m_bRunning = 1;
    context.m_strSavePath = scratch.PathFor("rescue.img");
    std::filesystem::remove(context.m_strSavePath);
    std::filesystem::remove(context.m_strSavePath + ".map");
    GoodPartWatch watch(model);
    RescueRequest request;
    request.listener = &watch;
    const RescueResult result = RunRescueJob(context, request);
    if (result.outcome != JobOutcome::Succeeded || !result.sectorsUnreadable ||
        ReadFile(context.m_strSavePath) != disk || watch.Seconds() < 0)
        Inexact(c, context);
    for (int n : bad)
        if (model.ReadsOver(n) > 1 + request.retries)
            throw std::runtime_error(std::string(c.format->name) + " " + c.operation + ": bad sector " +
                                     std::to_string(n) + " read " +
                                     std::to_string(model.ReadsOver(n)) + " times");
    return std::strcmp(c.operation, "rescue-good") == 0 ? watch.Seconds() : model.ElapsedSeconds();
}

constexpr int kSeriesDisks = 5;
constexpr double kSwapSeconds = 7.5;

// The series' time: the drive model's clock plus the waits between looks.
class SeriesClock {
public:
    explicit SeriesClock(const DriveModel& model) : m_model(model) {}
    double Now() const { return m_waited + m_model.ElapsedSeconds(); }
    void Wait(std::chrono::milliseconds interval) { m_waited += interval.count() / 1000.0; }

private:
    const DriveModel& m_model;
    double m_waited = 0;
};

// A person at the drive: the first disk is in at the start; once a disk
// has been read (the first look after it), they take kSwapSeconds to put
// the next one in.
class PersonSwapping : public DiskChangeWatch {
public:
    PersonSwapping(DriveModel& model, const SeriesClock& clock, const std::vector<std::vector<std::uint8_t>>& disks)
        : m_model(model), m_clock(clock), m_disks(disks)
    {
    }

    DriveLook Look() override
    {
        if (m_inserted == 0) {
            m_inserted = 1;
            return DriveLook::AnotherDisk;
        }
        if (m_swapStart < 0)
            m_swapStart = m_clock.Now();
        if (m_clock.Now() < m_swapStart + kSwapSeconds ||
            m_inserted == static_cast<int>(m_disks.size()))
            return DriveLook::Empty;
        m_model.InsertDisk(m_disks[static_cast<std::size_t>(m_inserted++)]);
        m_swapStart = -1;
        return DriveLook::AnotherDisk;
    }

private:
    DriveModel& m_model;
    const SeriesClock& m_clock;
    const std::vector<std::vector<std::uint8_t>>& m_disks;
    int m_inserted = 0;
    double m_swapStart = -1;
};

// Keeps what the bench checks: the images saved, the messages.
class SeriesRecord : public CSeriesHost {
public:
    void WaitingForDisk(int, bool) override {}
    void DiskStarted(int) override {}
    void DiskSaved(int, const SavedDisk& disk) override { images.push_back(disk.imagePath); }
    void DiskKeptUnfinished(int, const std::string& imagePath, const std::string&) override
    {
        messages.push_back("kept unfinished: " + imagePath);
    }
    void DiskFailed(int, const std::string& reason) override { messages.push_back(reason); }
    void DiskStatus(int, const std::string&) override {}
    void DiskProgress(int, int, int) override {}
    void DiskMessage(int, const std::string& text, const std::string& caption) override
    {
        messages.push_back(caption + "|" + text);
    }

    std::vector<std::string> images;
    std::vector<std::string> messages;
};

// Images kSeriesDisks disks through a series; returns its modelled time
// without the person's swaps.
double RunSeriesCase(const Case& c, const Scratch& scratch)
{
    std::vector<std::vector<std::uint8_t>> disks;
    for (int n = 0; n < kSeriesDisks; ++n)
        disks.push_back(DiskContent(*c.format, 0x9E3779B9u + static_cast<std::uint32_t>(n)));
    DriveModel model(c.Mechanics(), disks[0]);
    SeriesClock clock(model);
    SeriesSettings settings;
    std::string error;
    if (!ParseNamePattern(kDefaultNamePattern, settings.pattern, error))
        throw std::runtime_error(error);
    settings.folder = scratch.PathFor("series");
    std::filesystem::remove_all(settings.folder);
    DriveName drive = ModelDrive(model);
    drive.trackTransfers = c.trackTransfers;
    settings.drives = {drive};
    settings.count = kSeriesDisks;
    settings.watchOf = [&](const DriveName&) { return std::make_unique<PersonSwapping>(model, clock, disks); };
    settings.pause = [&clock](std::chrono::milliseconds interval) { clock.Wait(interval); };
    SeriesRecord record;
    CSeries series(std::move(settings), record);
    int skipped = 0;
    if (!series.Open(error, skipped))
        throw std::runtime_error("series: " + error);
    series.RunDrive(0);
    bool exact = record.images.size() == disks.size();
    for (std::size_t n = 0; exact && n < disks.size(); ++n)
        exact = ReadFile(record.images[n]) == disks[n];
    if (!exact) {
        std::string said;
        for (const std::string& message : record.messages)
            said += " [" + message + "]";
        throw std::runtime_error(std::string(c.format->name) + " series did not give exact images:" + said);
    }
    return clock.Now() - (kSeriesDisks - 1) * kSwapSeconds;
}

// Runs one job on a fresh model; throws when the job fails or its result
// differs from the source.
double RunCase(const Case& c, const Scratch& scratch)
{
    if (std::strncmp(c.operation, "rescue", 6) == 0)
        return RunRescueCase(c, scratch);
    if (std::strcmp(c.operation, "series") == 0)
        return RunSeriesCase(c, scratch);
    const bool reading = std::strcmp(c.operation, "read") == 0;
    const std::vector<std::uint8_t> disk = DiskContent(*c.format);
    DriveModel model(c.Mechanics(), reading ? disk : std::vector<std::uint8_t>(disk.size(), 0));
    QuietContext context;
    context.m_drive = ModelDrive(model);
    context.m_drive.trackTransfers = c.trackTransfers;
    context.m_bRunning = 1;
    context.m_bVerify = std::strcmp(c.operation, "verified") == 0 ? 1 : 0;
    JobOutcome outcome;
    bool exact;
    if (reading) {
        context.m_strSavePath = scratch.PathFor("read.img");
        outcome = RunReadJob(context);
        exact = ReadFile(context.m_strSavePath) == disk;
    } else {
        context.m_strOpenPath = scratch.PathFor("source.img");
        WriteFile(context.m_strOpenPath, disk);
        outcome = RunWriteJob(context);
        exact = model.Disk() == disk;
    }
    if (outcome != JobOutcome::Succeeded || !exact)
        Inexact(c, context);
    return model.ElapsedSeconds();
}

const char* ModeName(bool trackTransfers)
{
    return trackTransfers ? "track" : "sector";
}

void PrintTsv(const std::vector<Case>& cases, const std::vector<Result>& results)
{
    std::printf("format\toperation\tlatency_ms\tmode\tmodelled_s\tfloor_s\tratio\n");
    for (std::size_t i = 0; i < cases.size(); ++i)
        std::printf("%s\t%s\t%g\t%s\t%.3f\t%.3f\t%.3f\n", cases[i].format->name,
                    cases[i].operation, cases[i].latencyMs, ModeName(cases[i].trackTransfers),
                    results[i].modelled, results[i].floor, results[i].modelled / results[i].floor);
}

void PrintTable(const std::vector<Case>& cases, const std::vector<Result>& results)
{
    std::printf("Modelled seconds per disk: the format's data rate and rotation, 3 ms step,\n"
                "15 ms settle; floor: every track in one pass, no command latency.\n");
    std::printf("%-11s %-11s %10s %-7s %10s %8s %7s\n", "format", "operation", "latency", "mode",
                "modelled", "floor", "ratio");
    for (std::size_t i = 0; i < cases.size(); ++i)
        std::printf("%-11s %-11s %7g ms %-7s %8.1f s %6.1f s %7.2f\n", cases[i].format->name,
                    cases[i].operation, cases[i].latencyMs, ModeName(cases[i].trackTransfers),
                    results[i].modelled, results[i].floor, results[i].modelled / results[i].floor);
}
}  // namespace

int main(int argc, char** argv)
{
    const bool tsv = argc == 2 && std::strcmp(argv[1], "--tsv") == 0;
    if (argc > 2 || (argc == 2 && !tsv)) {
        std::fprintf(stderr, "usage: mirvel_drive_bench [--tsv]\n");
        return 2;
    }
    const DiskFormat* standard = &StandardFormat();
    std::vector<Case> cases = {
        {standard, "read", 0.1, true},   {standard, "read", 0.1, false},
        {standard, "read", 3, true},     {standard, "read", 3, false},
        {standard, "write", 0.1, true},  {standard, "write", 0.1, false},
        {standard, "write", 3, true},    {standard, "write", 3, false},
        {standard, "verified", 0.1, true}, {standard, "verified", 0.1, false},
        {standard, "verified", 3, true},   {standard, "verified", 3, false},
        {standard, "rescue-good", 0.1, true}, {standard, "rescue-all", 0.1, true},
        {standard, "rescue-good", 3, true},   {standard, "rescue-all", 3, true},
        {standard, "series", 0.1, true},      {standard, "series", 3, true},
    };
    for (const DiskFormat& format : KnownFormats()) {
        cases.push_back({&format, "read", 0.1, true});
        cases.push_back({&format, "write", 0.1, true});
    }
    try {
        const Scratch scratch;
        std::vector<Result> results;
        for (const Case& c : cases) {
            const int passes = std::strcmp(c.operation, "verified") == 0 ? 2
                               : std::strcmp(c.operation, "series") == 0 ? kSeriesDisks
                                                                          : 1;
            results.push_back(
                {RunCase(c, scratch), passes * DriveModel::FloorSeconds(c.Mechanics(), *c.format)});
        }
        if (tsv)
            PrintTsv(cases, results);
        else
            PrintTable(cases, results);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "mirvel_drive_bench: %s\n", error.what());
        return 1;
    }
    return 0;
}
