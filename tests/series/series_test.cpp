// The series as a host sees it, on drive models whose disks a scripted
// person swaps: the drives share the numbers and the catalogue, and a stop
// while a disk is read keeps that disk as a rescue that goes on.
#include "series/series.h"

#include "sim/drive_model.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <set>

namespace {
namespace fs = std::filesystem;

// Each byte depends on its place, its sector (n / 512) and the seed. So the disks for different
// seeds in these tests differ, and the same seed always gives the same bytes.
std::vector<std::uint8_t> Disk(std::uint8_t seed)
{
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(StandardFormat().geometry.TotalBytes()));
    for (std::size_t n = 0; n < bytes.size(); ++n)
        bytes[n] = static_cast<std::uint8_t>(n * 31 + seed * 7 + n / 512);
    return bytes;
}

std::vector<std::uint8_t> FileBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

// A person at one drive: the first disk is in; after each disk read, the
// drive is empty for one look and then holds the next disk.
class ScriptedPerson : public DiskChangeWatch {
public:
    ScriptedPerson(DriveModel& model, std::vector<std::vector<std::uint8_t>> disks)
        : m_model(model), m_disks(std::move(disks))
    {
    }
    // The first look reports the disk already in the drive. Then, for each disk read, one look
    // sees Empty and the next inserts the following disk. For two disks: AnotherDisk, Empty,
    // AnotherDisk, then Empty from then on.
    DriveLook Look() override
    {
        if (m_next == 0) {
            m_next = 1;
            return DriveLook::AnotherDisk;
        }
        if (!m_emptied) {
            m_emptied = true;
            return DriveLook::Empty;
        }
        if (m_next >= m_disks.size())
            return DriveLook::Empty;
        m_model.InsertDisk(m_disks[m_next++]);
        m_emptied = false;
        return DriveLook::AnotherDisk;
    }

private:
    DriveModel& m_model;
    std::vector<std::vector<std::uint8_t>> m_disks;
    std::size_t m_next = 0;
    bool m_emptied = false;
};

class RecordingHost : public CSeriesHost {
public:
    void WaitingForDisk(int, bool) override {}
    void DiskStarted(int) override {}
    void DiskSaved(int drive, const SavedDisk& disk) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        saved.push_back({drive, disk});
    }
    void DiskKeptUnfinished(int, const std::string& imagePath, const std::string& mapPath) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        kept.push_back(imagePath + "|" + mapPath);
    }
    void DiskFailed(int, const std::string& reason) override
    {
        const std::lock_guard<std::mutex> lock(mutex);
        failures.push_back(reason);
    }
    void DiskStatus(int, const std::string&) override {}
    void DiskProgress(int, int position, int) override
    {
        // stopAt 0 leaves the series running. Otherwise, Stop is called from inside the progress
        // report while a disk is being read.
        if (stopAt > 0 && position >= stopAt && series != nullptr)
            series->Stop();
    }
    void DiskMessage(int, const std::string&, const std::string&) override {}

    std::mutex mutex;
    std::vector<std::pair<int, SavedDisk>> saved;
    std::vector<std::string> kept;
    std::vector<std::string> failures;
    int stopAt = 0;  // the host stops the series once a disk's progress reaches it
    CSeries* series = nullptr;
};

class SeriesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Each test gets its own folder named after it under the temp directory. It is cleared
        // before and after, so files left by an earlier run never count.
        m_folder = (fs::temp_directory_path() /
                    ("mirvel-series-" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name())))
                       .string();
        fs::remove_all(m_folder);
    }
    void TearDown() override { fs::remove_all(m_folder); }

    SeriesSettings Settings(std::vector<DriveModel*> models, std::vector<std::vector<std::vector<std::uint8_t>>> disks)
    {
        SeriesSettings settings;
        std::string error;
        EXPECT_TRUE(ParseNamePattern(kDefaultNamePattern, settings.pattern, error));
        settings.folder = m_folder;
        for (std::size_t i = 0; i < models.size(); ++i)
            settings.drives.push_back(ModelDrive(*models[i], "/dev/model" + std::to_string(i)));
        // The drive index is the last character of "/dev/modelN", so this mapping holds only for
        // up to ten drives. The lambda keeps its own copies of models and disks.
        settings.watchOf = [models, disks](const DriveName& drive) -> std::unique_ptr<DiskChangeWatch> {
            const std::size_t i = static_cast<std::size_t>(drive.path.back() - '0');
            return std::make_unique<ScriptedPerson>(*models[i], disks[i]);
        };
        // A pause that returns at once keeps the test from waiting.
        settings.pause = [](std::chrono::milliseconds) {};
        return settings;
    }

    std::string m_folder;
};

TEST_F(SeriesTest, TwoDrivesShareTheNumbersAndTheCatalogue)
{
    const std::vector<std::vector<std::uint8_t>> first = {Disk(1), Disk(2)};
    // Disk(1) is in both drives, so one of the four saved disks must be marked a duplicate.
    const std::vector<std::vector<std::uint8_t>> second = {Disk(3), Disk(1)};
    DriveModel a(DriveMechanics::BuiltIn(), first[0]);
    DriveModel b(DriveMechanics::BuiltIn(), second[0]);
    SeriesSettings settings = Settings({&a, &b}, {first, second});
    // Four disks in all across both drives, and the series must number them 1 to 4 with no number
    // used twice.
    settings.count = 4;
    RecordingHost host;
    CSeries series(std::move(settings), host);
    std::string error;
    int skipped = 0;
    ASSERT_TRUE(series.Open(error, skipped)) << error;
    series.RunAllDrives();

    ASSERT_EQ(host.saved.size(), 4u);
    std::set<long long> numbers;
    int duplicates = 0;
    for (const auto& [drive, disk] : host.saved) {
        numbers.insert(disk.row.number);
        EXPECT_EQ(disk.row.drive, "/dev/model" + std::to_string(drive));
        EXPECT_EQ(disk.row.sectorsBad, 0);
        // A disk read to the end has no map file.
        EXPECT_TRUE(disk.mapPath.empty());
        EXPECT_EQ(fs::path(disk.imagePath).filename().string(), disk.row.name + ".img");
        const std::vector<std::uint8_t> image = FileBytes(disk.imagePath);
        EXPECT_TRUE(image == Disk(1) || image == Disk(2) || image == Disk(3)) << disk.imagePath;
        duplicates += disk.row.duplicateOf.empty() ? 0 : 1;
    }
    EXPECT_EQ(numbers, (std::set<long long>{1, 2, 3, 4}));
    EXPECT_EQ(duplicates, 1) << "Disk(1) is in both drives";
    CatalogueContents catalogue;
    ASSERT_EQ(ReadCatalogue(series.CataloguePath(), catalogue, error), CatalogueRead::Read) << error;
    EXPECT_EQ(catalogue.rows.size(), 4u);
    const SeriesTally tally = series.Tally();
    EXPECT_EQ(tally.saved, 4);
    EXPECT_EQ(tally.failed, 0);
}

TEST_F(SeriesTest, AStopWhileADiskIsReadKeepsItAsARescue)
{
    const std::vector<std::vector<std::uint8_t>> disks = {Disk(5)};
    DriveModel model(DriveMechanics::BuiltIn(), disks[0]);
    RecordingHost host;
    // Stopping at progress 1000 leaves the only disk partly read.
    host.stopAt = 1000;
    CSeries series(Settings({&model}, {disks}), host);
    host.series = &series;
    std::string error;
    int skipped = 0;
    ASSERT_TRUE(series.Open(error, skipped)) << error;
    series.RunDrive(0);

    EXPECT_TRUE(host.saved.empty());
    ASSERT_EQ(host.kept.size(), 1u);
    const std::string image = m_folder + "/disk-0001.img";
    // The unfinished disk keeps its image under its own name, with the map file beside it.
    EXPECT_EQ(host.kept[0], image + "|" + image + ".map");
    EXPECT_TRUE(fs::exists(image + ".map"));
    EXPECT_FALSE(fs::exists(series.CataloguePath())) << "an unfinished disk has no row";
    EXPECT_EQ(series.Tally().keptUnfinished, 1);
    // rfind with position 0 tests only for a name that starts with ".reading". No such name may be
    // left in the folder.
    for (const auto& entry : fs::directory_iterator(m_folder))
        EXPECT_NE(entry.path().filename().string().rfind(".reading", 0), 0u) << entry.path();
}
}  // namespace
