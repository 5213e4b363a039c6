/*
 * RunAllDrives starts one thread per drive, and each loops in RunDrive: take a slot of the count,
 * wait for a changed disk, read it. ReadDisk runs a rescue job under a working path in the folder.
 * On success SaveDisk claims a numbered name through m_names and appends the catalogue row; a
 * stopped or failed read that left files goes to KeepUnfinished. Open seeds m_names from the
 * catalogue, so numbers go on after its rows. The drive threads share m_slotsLeft and m_stop, and
 * under m_mutex the tally, the catalogue appends and the running contexts.
 */
#include "series/series.h"

#include "jobs/save_kind.h"
#include "platform/utf8_path.h"
#include "rescue/map_file.h"
#include "rescue/shown_name.h"
#include "series/catalogue_file.h"
#include "series/series_disk_context.h"
#include "series/volume_label.h"

#include <filesystem>
#include <random>
#include <system_error>
#include <thread>

namespace {
constexpr int kNoCount = -1;

bool Exists(const std::string& path)
{
    std::error_code ignored;
    return std::filesystem::exists(Utf8Path(path), ignored);
}

void Remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(Utf8Path(path), ignored);
}

std::string RandomTag()
{
    std::random_device source;
    char text[16];
    std::snprintf(text, sizeof text, "%08x", static_cast<unsigned>(source()));
    return text;
}

// "YYYY-MM-DD" of a MapTimeNow() text.
std::string DateOf(const std::string& time)
{
    return time.substr(0, 10);
}
}  // namespace

// A count of 0 or less means no end: the slots start at kNoCount and TakeSlot never refuses. A
// count of 3 allows three slots.
CSeries::CSeries(SeriesSettings settings, CSeriesHost& host)
    : m_settings(std::move(settings)), m_host(host),
      m_names(m_settings.folder, m_settings.pattern, m_settings.kind), m_workingTag(RandomTag()),
      m_slotsLeft(m_settings.count > 0 ? m_settings.count : kNoCount)
{
}

CSeries::~CSeries() = default;

std::string CSeries::CataloguePath() const
{
    return Utf8String(Utf8Path(m_settings.folder) / kCatalogueFileName);
}

bool CSeries::Open(std::string& error, int& skipped)
{
    skipped = 0;
    std::error_code failure;
    const std::filesystem::path folder = Utf8Path(m_settings.folder);
    std::filesystem::create_directories(folder, failure);
    // The error from create_directories is ignored; is_directory decides, and only its error code
    // is shown.
    if (!std::filesystem::is_directory(folder, failure)) {
        error = m_settings.folder + " is not a folder that can hold the series" +
                (failure ? ": " + failure.message() : std::string());
        return false;
    }
    CatalogueContents catalogue;
    // Only a refused catalogue stops Open; any other result goes on with what was read.
    if (ReadCatalogue(CataloguePath(), catalogue, error) == CatalogueRead::Refused)
        return false;
    skipped = catalogue.skippedLines + (catalogue.tornLastLine ? 1 : 0);
    m_names.GoOnFrom(catalogue);
    return true;
}

void CSeries::RunAllDrives()
{
    std::vector<std::thread> threads;
    for (std::size_t i = 0; i < m_settings.drives.size(); ++i)
        threads.emplace_back([this, i] { RunDrive(static_cast<int>(i)); });
    for (std::thread& thread : threads)
        thread.join();
}

void CSeries::RunDrive(int index)
{
    const DriveName& drive = m_settings.drives[static_cast<std::size_t>(index)];
    std::unique_ptr<DiskChangeWatch> watch =
        m_settings.watchOf ? m_settings.watchOf(drive) : WatchDiskChanges(drive.path);
    bool afterDisk = false;
    // A slot is taken before waiting. It is given back when the wait ends by Stop or the read
    // saves no image, so the count is of saved disks.
    while (!StopAsked() && TakeSlot()) {
        if (!WaitForAnotherDisk(*watch, index, afterDisk)) {
            ReturnSlot();
            return;
        }
        if (!ReadDisk(index))
            ReturnSlot();
        afterDisk = true;
    }
}

void CSeries::Stop()
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    m_stop = true;
    // Each context registered by StartJob has m_bRunning cleared, and the notify wakes drives
    // sleeping in Pause.
    for (CSeriesDiskContext* context : m_running)
        context->m_bRunning = 0;
    m_stopped.notify_all();
}

SeriesTally CSeries::Tally() const
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    return m_tally;
}

// A slot is a disk of the count that a drive may read; a disk that fails
// gives its slot back.
bool CSeries::TakeSlot()
{
    // compare_exchange_weak reloads left when it fails, so drives that race retry. With one slot
    // left, one drive takes it to 0, and the other then sees 0 and is refused.
    int left = m_slotsLeft.load();
    while (left != kNoCount) {
        if (left == 0)
            return false;
        if (m_slotsLeft.compare_exchange_weak(left, left - 1))
            return true;
    }
    return true;
}

void CSeries::ReturnSlot()
{
    if (m_slotsLeft.load() != kNoCount)
        ++m_slotsLeft;
}

bool CSeries::WaitForAnotherDisk(DiskChangeWatch& watch, int index, bool afterDisk)
{
    // told tracks whether the host has heard of this wait. After a disk it hears "next" at once;
    // at the start, only once the first look finds no new disk.
    bool told = afterDisk;
    if (afterDisk)
        m_host.WaitingForDisk(index, true);
    while (!StopAsked()) {
        if (watch.Look() == DriveLook::AnotherDisk)
            return true;
        if (!told)
            m_host.WaitingForDisk(index, false);
        told = true;
        Pause();
    }
    return false;
}

void CSeries::Pause()
{
    if (m_settings.pause) {
        m_settings.pause(m_settings.lookInterval);
        return;
    }
    std::unique_lock<std::mutex> lock(m_mutex);
    // The predicate reads m_stop, which Stop sets under the same mutex, so a Stop between looks
    // ends the wait at once rather than after lookInterval.
    m_stopped.wait_for(lock, m_settings.lookInterval, [this] { return m_stop.load(); });
}

std::string CSeries::WorkingImagePath(int index) const
{
    return Utf8String(Utf8Path(m_settings.folder) /
                      Utf8Path(".reading-" + m_workingTag + "-" + std::to_string(index + 1) + "." +
                               m_settings.kind));
}

// The context takes part in Stop while its job runs; false when the series
// is stopping already.
bool CSeries::StartJob(CSeriesDiskContext& context)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    // m_stop is checked under the mutex that Stop takes, so a job is either registered before Stop
    // clears it or does not start.
    if (m_stop)
        return false;
    context.m_bRunning = 1;
    m_running.push_back(&context);
    return true;
}

void CSeries::EndJob(CSeriesDiskContext& context)
{
    const std::lock_guard<std::mutex> lock(m_mutex);
    std::erase(m_running, &context);
}

bool CSeries::ReadDisk(int index)
{
    CSeriesDiskContext context(m_host, index);
    const std::string working = WorkingImagePath(index);
    context.m_drive = m_settings.drives[static_cast<std::size_t>(index)];
    context.m_strSavePath = working;
    context.m_strStartDir = m_settings.stubDirectory;
    context.m_strInstalledStub = m_settings.installedStub;
    ApplySaveExtensionRule(context, working);
    RescueRequest request;
    request.retries = m_settings.retries;
    request.commandLine = m_settings.commandLine;
    request.listener = m_host.MapListenerOf(index);
    request.mapOption.clear();
    const std::string started = MapTimeNow();
    // When the series is stopping, the read ends with no change to the tally, and the caller gives
    // the slot back.
    if (!StartJob(context))
        return false;
    m_host.DiskStarted(index);
    RescueResult result = RunRescueJob(context, request);
    EndJob(context);
    if (result.outcome == JobOutcome::Succeeded)
        return SaveDisk(index, working, result, started);
    // An image, a map or a rescue working file left behind means something is kept under a name of
    // the series.
    const bool somethingKept = Exists(working) || Exists(RescueMapPathOf(working)) ||
                               Exists(RescueWorkingPath(working));
    if (somethingKept)
        KeepUnfinished(index, working, result.disk);
    // A cancelled read is not counted as failed; KeepUnfinished counts it only when something was
    // kept.
    if (result.outcome == JobOutcome::Cancelled)
        return false;
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_tally.failed;
    }
    m_host.DiskFailed(index, somethingKept ? "the disk was not imaged whole; what was read is kept"
                                           : "no image of this disk was saved");
    return false;
}

bool CSeries::SaveDisk(int index, const std::string& working, RescueResult& result,
                       const std::string& started)
{
    const bool whole = !result.sectorsUnreadable;
    // With every sector read the map is removed, so Claim finds none and the saved disk has no map
    // path.
    if (whole)
        Remove(RescueMapPathOf(working));
    const std::string label = VolumeLabelOf(result.disk);
    ClaimedName claimed;
    std::string error;
    // Claim puts its own number into the fields, so the 0 given here is never used.
    if (!m_names.Claim(WorkingFiles{working}, NameFields{0, SafeLabel(label), DateOf(started)}, claimed,
                       error)) {
        {
            const std::lock_guard<std::mutex> lock(m_mutex);
            ++m_tally.failed;
        }
        m_host.DiskFailed(index, "the image could not be given its name: " + error + "; it stays as " +
                                     working);
        return false;
    }
    SavedDisk saved;
    saved.imagePath = claimed.imagePath;
    saved.mapPath = claimed.mapPath;
    CatalogueRow& row = saved.row;
    row.name = claimed.name;
    row.number = claimed.number;
    row.image = Utf8String(Utf8Path(claimed.imagePath).filename());
    row.started = started;
    row.finished = MapTimeNow();
    row.drive = m_settings.drives[static_cast<std::size_t>(index)].path;
    row.format = result.format != nullptr ? result.format->name : "";
    row.label = ShownText(label);
    row.sectors = static_cast<long long>(result.disk.size() / DiskGeometry::kBytesPerSector);
    row.sectorsBad = result.sectorsNotRescued;
    row.sha256 = result.hashes.sha256;
    row.sha1 = result.hashes.sha1;
    row.md5 = result.hashes.md5;
    row.crc32 = result.hashes.crc32;
    // Empty unless an earlier row, from the catalogue or from this run, had the same SHA-256; in
    // that case it is the earlier row's name.
    row.duplicateOf = m_names.NoteHash(row.sha256, row.name);
    bool appended = false;
    {
        // The lock keeps rows from different drives from mixing in the file and keeps the tally in
        // step with them.
        const std::lock_guard<std::mutex> lock(m_mutex);
        appended = AppendCatalogueLine(CataloguePath(), CatalogueHeaderLine(), CatalogueRowLine(row), error);
        ++(appended ? m_tally.saved : m_tally.failed);
        if (appended && !whole)
            ++m_tally.withBadSectors;
    }
    if (!appended) {
        m_host.DiskFailed(index, "the image is saved as " + claimed.imagePath +
                                     ", but the catalogue cannot take its row: " + error + "; the series stops");
        // A row the catalogue cannot take stops every drive; the image stays under its claimed
        // name.
        Stop();
        return false;
    }
    m_host.DiskSaved(index, saved);
    return true;
}

void CSeries::KeepUnfinished(int index, const std::string& working, const std::vector<std::uint8_t>& disk)
{
    const std::string label = disk.empty() ? std::string() : VolumeLabelOf(disk);
    ClaimedName claimed;
    std::string error;
    const bool moved = m_names.Claim(WorkingFiles{working}, NameFields{0, SafeLabel(label), DateOf(MapTimeNow())},
                                     claimed, error);
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        ++m_tally.keptUnfinished;
    }
    // When no name can be claimed, the host is told the working paths, where the files stay.
    if (moved)
        m_host.DiskKeptUnfinished(index, claimed.imagePath, claimed.mapPath);
    else
        m_host.DiskKeptUnfinished(index, working, RescueMapPathOf(working));
}
