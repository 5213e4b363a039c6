// The dialog's shared logic against a host without windows: the test's own
// thread plays the dialog's thread and runs what the worker hands over.
#include "dialog/diskimage_dlg_logic.h"
#include "dialog/control_ids.h"
#include "dialog/dialog_template.h"
#include "dialog/file_choice.h"
#include "dialog/job_controls.h"
#include "dialog/rescue_launch.h"
#include "tests/support/standard_disk.h"
#include "image/disk_hashes.h"
#include "rescue/map_file.h"
#include "sim/drive_model.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <fnmatch.h>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <map>
#include <mutex>
#include <thread>

namespace {
std::string KindName(JobKind kind)
{
    return kind == JobKind::Read ? "read" : "write";
}

// The completion box's text: the job's message, then the SHA-256 of the
// disk it read or wrote.
std::string CompletionText(const std::string& text, const std::vector<std::uint8_t>& disk)
{
    DiskHasher hasher;
    hasher.Add(disk.data(), disk.size());
    return text + "\n\nSHA-256: " + hasher.Finish().sha256;
}

// The rescue window's listener: what the job told it, from its thread.
class WatchingListener : public RescueMapListener {
public:
    void MapBegins(const RescueMap& map, const DiskGeometry& geometry) override
    {
        std::lock_guard lock(m_mutex);
        ++begins;
        finishedAtBegin = map.Count(SectorState::Finished);
        sectors = geometry.TotalSectors();
    }
    void SectorChanged(int sector, SectorState state) override
    {
        std::lock_guard lock(m_mutex);
        last[sector] = state;
    }
    void PositionChanged(RescuePhase, int, int) override {}

    int begins = 0;
    int finishedAtBegin = -1;
    int sectors = 0;
    std::map<int, SectorState> last;

private:
    std::mutex m_mutex;
};

class FakeHost : public CDialogHost {
public:
    // Job context: recorded from whichever thread calls.
    void SetStatus(const std::string& text) override { Record("SetStatus(" + text + ")"); }
    void SetTitle(const std::string& text) override { Record("SetTitle(" + text + ")"); }
    void SetProgressRange(int, int) override {}
    void SetProgressPos(int) override {}
    void SetBusy(bool) override {}
    void ShowMessage(const std::string& text, const std::string& caption) override
    {
        Record("ShowMessage(" + caption + "|" + text + ")");
    }
    // Kept apart from the lines, as the real hosts show it apart from the
    // dialog (a box of its own).
    void ShowSystemError(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        systemErrors.push_back(std::string(kSystemErrorCaption) + "|" + text);
    }
    // Called on the worker's thread, where a real host waits for the
    // person's answer; the test may act there as the person would.
    bool OfferRescue(const std::string& text, const std::string& caption) override
    {
        Record("OfferRescue(" + caption + "|" + text + ")");
        if (whileOffering)
            whileOffering();
        return acceptRescue;
    }
    // Tells the logic on the dialog's thread, as the real hosts do: at once
    // there, handed over from the worker.
    void EnableControl(int controlId, bool on) override
    {
        {
            std::lock_guard lock(m_mutex);
            enabled[controlId] = on;
            lines.push_back("EnableControl(" + std::to_string(controlId) + "," + (on ? "on" : "off") +
                            ")");
        }
        if (commands == nullptr)
            return;
        if (std::this_thread::get_id() == m_dialogThread)
            commands->OnControlEnabled(controlId, on);
        else
            PostToDialogThread([this, controlId, on] { commands->OnControlEnabled(controlId, on); });
    }
    void SetJobButton(JobKind kind, JobButtonState state) override
    {
        Record("SetJobButton(" + KindName(kind) + "," +
               (state == JobButtonState::Busy ? "busy" : "idle") + ")");
    }

    // Host side, on the dialog's thread.
    FileChoice RunFileDialog(const FileChoiceRequest& request) override
    {
        Record(std::string("RunFileDialog(") +
               (request.purpose == FileChoicePurpose::NewImage ? "new" : "existing") + "|" +
               request.filter + "," + request.defaultExtension + ")");
        lastRequest = request;
        return nextChoice;
    }
    bool AskYesNo(const std::string& text, const std::string& caption) override
    {
        Record("AskYesNo(" + caption + "|" + text + ")");
        return answerYes;
    }
    DialogControlValues ReadControlValues() const override { return controls; }
    void ShowControlValues(const DialogControlValues& values) override { controls = values; }
    void FocusControl(int controlId) override { Record("Focus(" + std::to_string(controlId) + ")"); }
    void PostToDialogThread(std::function<void()> task) override
    {
        std::lock_guard lock(m_mutex);
        m_posted.push_back(std::move(task));
        m_taskPosted.notify_one();
    }
    void EndDialog(int result) override { Record("EndDialog(" + std::to_string(result) + ")"); }
    void OnJobEnded() override { Record("JobEnded"); }
    void RememberVerifyAfterWrite(bool on) override
    {
        Record(std::string("RememberVerifyAfterWrite(") + (on ? "on" : "off") + ")");
    }
    RescueMapListener& OpenRescueWindow(const std::string& imagePath, const std::string& mapPath) override
    {
        Record("OpenRescueWindow(" + imagePath + "|" + mapPath + ")");
        listeners.push_back(std::make_unique<WatchingListener>());
        return *listeners.back();
    }
    void ShowRescueMap(const std::string& imagePath, const std::string& mapPath) override
    {
        Record("ShowRescueMap(" + imagePath + "|" + mapPath + ")");
    }
    void ShowRescueEnded(bool complete, const std::string& report) override
    {
        Record(std::string("ShowRescueEnded(") + (complete ? "complete" : "stopped") + ")");
        rescueReport = report;
    }

    // Runs handed-over tasks on the calling thread until the worker's end
    // has run; false when none came in time (a frozen worker).
    bool RunUntilJobEnded(CDiskImageDlgLogic& commands)
    {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (commands.IsJobAlive()) {
            std::unique_lock lock(m_mutex);
            if (!m_taskPosted.wait_until(lock, deadline, [this] { return !m_posted.empty(); }))
                return false;
            std::function<void()> task = std::move(m_posted.front());
            m_posted.pop_front();
            lock.unlock();
            task();
        }
        return true;
    }

    int Count(const std::string& line) const
    {
        std::lock_guard lock(m_mutex);
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }

    int IndexOf(const std::string& line) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find(lines.begin(), lines.end(), line);
        return found == lines.end() ? -1 : static_cast<int>(found - lines.begin());
    }

    int LastIndexOf(const std::string& line) const
    {
        std::lock_guard lock(m_mutex);
        const auto found = std::find(lines.rbegin(), lines.rend(), line);
        return found == lines.rend() ? -1 : static_cast<int>(lines.rend() - found) - 1;
    }

    std::vector<std::string> lines;
    std::vector<std::string> systemErrors;  // "CAPTION|TEXT" of ShowSystemError
    std::map<int, bool> enabled;
    DialogControlValues controls;
    FileChoice nextChoice;
    FileChoiceRequest lastRequest;
    // The logic this host serves, told of controls enabled; none: not told.
    CDiskImageDlgLogic* commands = nullptr;
    bool answerYes = false;
    bool acceptRescue = false;
    std::function<void()> whileOffering;
    std::vector<std::unique_ptr<WatchingListener>> listeners;
    std::string rescueReport;

private:
    void Record(const std::string& line)
    {
        std::lock_guard lock(m_mutex);
        lines.push_back(line);
    }

    mutable std::mutex m_mutex;
    std::condition_variable m_taskPosted;
    std::deque<std::function<void()>> m_posted;
    const std::thread::id m_dialogThread = std::this_thread::get_id();
};

class DiskImageDlgLogicTest : public testing::Test {
protected:
    DiskImageDlgLogicTest()
    {
        host.commands = &commands;
        host.m_drive = drive.Name();
    }

    // What the four Browse controls went through, in order.
    std::vector<std::string> BrowseLockLines(bool on) const
    {
        std::vector<std::string> expected;
        for (int id : {kIdOpenPath, kIdSavePath, kIdBrowseOpen, kIdBrowseSave})
            expected.push_back("EnableControl(" + std::to_string(id) + "," + (on ? "on" : "off") + ")");
        return expected;
    }

    VirtualDrive drive;
    FakeHost host;
    CDiskImageDlgLogic commands{host};
};

struct SaveChoiceCase {
    const char* name;
    const char* typed;  // relative to the fixture's directory; "" cancels
    int filterIndex;
    const char* expected;
    int compressed;
    int selfExtract;
};

void PrintTo(const SaveChoiceCase& c, std::ostream* os)
{
    *os << c.name;
}

const SaveChoiceCase kSaveChoices[] = {
    {"bareNameUnderExeFilterIsSelfExtracting", "typed", 2, "typed.exe", 1, 1},
    {"bareNameUnderCimFilterIsCompressed", "typed", 1, "typed.cim", 1, 0},
    {"bareNameUnderImgFilterIsRaw", "typed", 0, "typed.img", 0, 0},
    {"bareNameWithUnknownFilterIsRaw", "typed", -1, "typed.img", 0, 0},
    {"ownExtensionWinsOverTheFilter", "disk.img", 2, "disk.img", 0, 0},
    {"upperCaseExtensionIsKeptAndRaw", "disk.CIM", 1, "disk.CIM", 0, 0},
    {"dotInDirectoryOnlyStillBare", "a.cim/typed", 1, "a.cim/typed.cim", 1, 0},
    {"cancelledDialogClearsThePath", "", 2, "", 0, 0},
};

class SaveChoice : public DiskImageDlgLogicTest, public testing::WithParamInterface<SaveChoiceCase> {};

TEST_P(SaveChoice, SetsPathAndKind)
{
    const SaveChoiceCase& c = GetParam();
    const std::string base = drive.PathFor("");
    host.m_strSavePath = "earlier.img";
    host.m_bCompressed = 1 - c.compressed;
    host.m_bSelfExtract = 1 - c.selfExtract;
    host.nextChoice = {*c.typed ? base + c.typed : "", c.filterIndex};
    commands.OnBrowseSave();
    const std::string expected = *c.expected ? base + c.expected : "";
    EXPECT_EQ(host.m_strSavePath, expected);
    EXPECT_EQ(host.controls.savePath, expected);
    EXPECT_EQ(host.m_bCompressed, c.compressed);
    EXPECT_EQ(host.controls.compressed, c.compressed == 1);
    EXPECT_EQ(host.m_bSelfExtract, c.selfExtract);
}

INSTANTIATE_TEST_SUITE_P(BrowseSave, SaveChoice, testing::ValuesIn(kSaveChoices),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DiskImageDlgLogicTest, BrowseSaveLocksTheBrowseControlsAndGivesTheFocusBack)
{
    host.nextChoice = {"/x/disk.cim", 1};
    commands.OnBrowseSave();
    std::vector<std::string> expected = BrowseLockLines(false);
    expected.push_back(std::string("RunFileDialog(new|") + kSaveFilter + ",img)");
    for (const std::string& line : BrowseLockLines(true))
        expected.push_back(line);
    expected.push_back("Focus(" + std::to_string(kIdBrowseSave) + ")");
    EXPECT_EQ(host.lines, expected);
}

// The Write group's dialog is the open form, which gives the name of a
// file that exists: a name without a dot is such a file's own, and takes
// no extension.
TEST_F(DiskImageDlgLogicTest, BrowseOpenNeverChangesTheKindAndGivesTheFocusBack)
{
    host.m_bCompressed = 1;
    host.m_bSelfExtract = 1;
    host.nextChoice = {"/x/typed", 2};
    commands.OnBrowseOpen();
    EXPECT_EQ(host.m_strOpenPath, "/x/typed");
    EXPECT_EQ(host.controls.openPath, "/x/typed");
    EXPECT_EQ(host.m_bCompressed, 1);
    EXPECT_EQ(host.m_bSelfExtract, 1);
    EXPECT_EQ(host.IndexOf(std::string("RunFileDialog(existing|") + kOpenFilter + ",)"), 4);
    EXPECT_EQ(host.lines.back(), "Focus(" + std::to_string(kIdBrowseOpen) + ")");
}

// Where each Browse opens: the folder of its field's path, proposing its
// name; else the folder of the image chosen last in either group; else the
// start directory.  A folder that has gone since is passed over, and
// choosing another drive (a file in a folder of its own) changes nothing.
TEST_F(DiskImageDlgLogicTest, BrowseOpensInTheFieldsFolderOrTheLastImagesNeverTheDrives)
{
    namespace fs = std::filesystem;
    const std::string start = drive.PathFor("start");
    const std::string images = drive.PathFor("images");
    const std::string kept = drive.PathFor("kept");
    const std::string drives = drive.PathFor("drives");
    for (const std::string& folder : {start, images, kept, drives})
        fs::create_directory(folder);
    host.m_strStartDir = start;
    const auto browse = [&](bool save, const std::string& answer) {
        host.nextChoice = {answer, 0};
        if (save)
            commands.OnBrowseSave();
        else
            commands.OnBrowseOpen();
        return std::pair{host.lastRequest.startFolder, host.lastRequest.proposedName};
    };
    using Opened = std::pair<std::string, std::string>;
    // Nothing chosen yet: the start directory.
    EXPECT_EQ(browse(true, images + "/first.img"), Opened(start, ""));
    // The field's folder and name; the drive chosen elsewhere meanwhile.
    host.m_drive = DriveAtPath(drives + "/other.bin");
    EXPECT_EQ(browse(true, ""), Opened(images, "first.img"));
    // Cancelled, the field is empty: the image chosen last, in either group.
    EXPECT_EQ(browse(false, kept + "/write.cim"), Opened(images, ""));
    EXPECT_EQ(browse(true, ""), Opened(kept, ""));
    EXPECT_EQ(browse(false, ""), Opened(kept, "write.cim"));
    // The last image's folder removed: the start directory again.
    fs::remove_all(kept);
    EXPECT_EQ(browse(true, ""), Opened(start, ""));
    host.m_drive = drive.Name();
}

TEST_F(DiskImageDlgLogicTest, EmptyPathOnlyShowsTheMessage)
{
    commands.OnStart();
    commands.OnWrite();
    const std::string message = "ShowMessage(Error|Please Select a path first!)";
    EXPECT_EQ(host.lines, (std::vector<std::string>{message, message}));
    EXPECT_FALSE(commands.IsJobAlive());
    EXPECT_EQ(host.m_bRunning, 0);
}

TEST_F(DiskImageDlgLogicTest, StartTakesThePathFromTheEditAndReadsTheWholeDisk)
{
    const std::string target = drive.PathFor("copy.img");
    host.controls.savePath = target;
    commands.OnStart();
    EXPECT_TRUE(commands.IsJobAlive());
    ASSERT_TRUE(host.RunUntilJobEnded(commands));

    EXPECT_EQ(ReadWholeFile(target), VirtualDrive::Pattern(kBytesPerDisk));
    EXPECT_EQ(host.m_bRunning, 0);
    EXPECT_EQ(host.Count("JobEnded"), 1);
    EXPECT_EQ(host.Count("ShowMessage(Done|" +
                         CompletionText("Image creation successful.\nThe disk: 1.44 MB, "
                                        "3.5-inch high density (2880 sectors).",
                                        VirtualDrive::Pattern(kBytesPerDisk)) +
                         ")"),
              1);
    // The keyboard goes to Start, then the lock set goes off in its order,
    // the own button staying usable.
    std::vector<std::string> launch = {"Focus(" + std::to_string(kIdStart) + ")"};
    for (int id : LockSetOf(JobKind::Read))
        if (id != kIdStart)
            launch.push_back("EnableControl(" + std::to_string(id) + ",off)");
    launch.push_back("SetJobButton(read,busy)");
    ASSERT_GE(host.lines.size(), launch.size());
    EXPECT_EQ(std::vector<std::string>(host.lines.begin(), host.lines.begin() + launch.size()),
              launch);
    for (int id : LockSetOf(JobKind::Read))
        EXPECT_TRUE(host.enabled[id]) << id;
}

// A job's phase reaches the windows as the controls the dialog switches for
// it, each through the host's EnableControl.
TEST_F(DiskImageDlgLogicTest, AJobsPhaseSwitchesItsControlsThroughTheHost)
{
    for (JobPhase phase : {JobPhase::Compressing, JobPhase::WriteEnded}) {
        host.lines.clear();
        host.SetJobPhase(phase);
        std::vector<std::string> expected;
        for (const ControlSwitch& change : ControlSwitchesOf(phase))
            expected.push_back("EnableControl(" + std::to_string(change.controlId) + "," +
                               (change.on ? "on" : "off") + ")");
        EXPECT_EQ(host.lines, expected);
    }
}

TEST_F(DiskImageDlgLogicTest, WriteCopiesTheChosenImageOntoTheDrive)
{
    const std::string image = drive.PathFor("source.img");
    std::vector<std::uint8_t> bytes(kBytesPerDisk, 0xA5);
    WriteWholeFile(image, bytes);
    host.nextChoice = {image, 0};
    commands.OnBrowseOpen();
    host.answerYes = true;
    commands.OnWrite();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), bytes);
    EXPECT_EQ(host.Count("ShowMessage(Done!|" + CompletionText("Image Writting Completed", bytes) +
                         ")"),
              1);
    // The question came first and named the image and the drive.
    const std::string question = std::string("AskYesNo(") + kConfirmWriteCaption + "|" +
                                 ConfirmWriteText(image, drive.drivePath()) + ")";
    EXPECT_EQ(host.Count(question), 1);
    EXPECT_LT(host.IndexOf(question), host.IndexOf("SetJobButton(write,busy)"));
    // The keyboard is on Write from the launch, and back on it once the
    // job has ended.
    const std::string focusWrite = "Focus(" + std::to_string(kIdWrite) + ")";
    EXPECT_LT(host.IndexOf(focusWrite), host.IndexOf("SetJobButton(write,busy)"));
    EXPECT_EQ(host.lines.back(), focusWrite);
    EXPECT_GT(host.LastIndexOf(focusWrite), host.IndexOf("JobEnded"));
}

// The verify box: a click sets whether the next write reads the disk back
// and remembers it; the box is shown as the member says, and is disabled
// from a job's launch until its worker has ended.
TEST_F(DiskImageDlgLogicTest, VerifyBoxSetsTheWritesReadBackAndIsRemembered)
{
    EXPECT_EQ(host.m_bVerify, 1);
    commands.UpdateData(false);
    EXPECT_TRUE(host.controls.verifyAfterWrite);
    host.controls.verifyAfterWrite = false;
    commands.OnVerifyAfterWriteClicked();
    EXPECT_EQ(host.m_bVerify, 0);
    host.controls.verifyAfterWrite = true;
    commands.OnVerifyAfterWriteClicked();
    EXPECT_EQ(host.m_bVerify, 1);
    EXPECT_EQ(host.lines, (std::vector<std::string>{"RememberVerifyAfterWrite(off)",
                                                    "RememberVerifyAfterWrite(on)"}));

    const std::string image = drive.PathFor("source.img");
    WriteWholeFile(image, std::vector<std::uint8_t>(kBytesPerDisk, 0x5A));
    host.nextChoice = {image, 0};
    commands.OnBrowseOpen();
    host.answerYes = true;
    host.lines.clear();
    commands.OnWrite();
    const std::string off = "EnableControl(" + std::to_string(kIdVerifyAfterWrite) + ",off)";
    const std::string on = "EnableControl(" + std::to_string(kIdVerifyAfterWrite) + ",on)";
    EXPECT_EQ(host.Count(off), 1);
    EXPECT_GT(host.IndexOf(off), host.IndexOf("SetJobButton(write,busy)"));
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(host.Count(on), 1);
    EXPECT_LT(host.IndexOf(on), host.IndexOf("JobEnded"));
    EXPECT_TRUE(host.enabled[kIdVerifyAfterWrite]);
}

// Anything but Yes leaves the disk as it was: no job, no control changed.
TEST_F(DiskImageDlgLogicTest, WriteAnsweredNoTouchesNothing)
{
    const std::string image = drive.PathFor("source.img");
    WriteWholeFile(image, std::vector<std::uint8_t>(kBytesPerDisk, 0xA5));
    host.nextChoice = {image, 0};
    commands.OnBrowseOpen();
    host.lines.clear();
    commands.OnWrite();
    EXPECT_EQ(host.lines.size(), 1u);
    EXPECT_EQ(host.lines[0].rfind("AskYesNo(", 0), 0u);
    EXPECT_FALSE(commands.IsJobAlive());
    EXPECT_EQ(host.m_bRunning, 0);
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), VirtualDrive::Pattern(kBytesPerDisk));
}

// Only a write asks; an empty path is the old message alone, and a Cancel
// click on a running write asks nothing.
TEST_F(DiskImageDlgLogicTest, OnlyLaunchingAWriteAsks)
{
    commands.OnWrite();
    host.controls.savePath = drive.PathFor("read.img");
    commands.OnStart();
    commands.OnStart();  // "Cancel"
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    for (const std::string& line : host.lines)
        EXPECT_EQ(line.rfind("AskYesNo(", 0), std::string::npos) << line;
}

// `model` as the host's drive while it lives, named as the drive was.
class ModelInTheDrive {
public:
    ModelInTheDrive(CJobContext& host, DriveModel& model) : m_host(host), m_before(host.m_drive)
    {
        host.m_drive = ModelDrive(model, m_before.path);
    }
    ~ModelInTheDrive() { m_host.m_drive = m_before; }
    ModelInTheDrive(const ModelInTheDrive&) = delete;
    ModelInTheDrive& operator=(const ModelInTheDrive&) = delete;

private:
    CJobContext& m_host;
    DriveName m_before;
};

// A drive model of the fixture's disk whose sector 40 never reads, in
// place of the host's drive while it lives.
class DamagedDisk {
public:
    explicit DamagedDisk(CJobContext& host)
        : m_model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk)), m_inUse(host, m_model)
    {
        m_model.FailReadingAt(kBadSector);
    }
    DriveModel& Model() { return m_model; }
    static constexpr int kBadSector = 40;

private:
    DriveModel m_model;
    ModelInTheDrive m_inUse;
};

// What a rescue of the pattern disk with one bad sector leaves: the
// pattern, that sector zeros.
std::vector<std::uint8_t> PatternWithZerosAt(int sector)
{
    std::vector<std::uint8_t> bytes = VirtualDrive::Pattern(kBytesPerDisk);
    std::fill_n(bytes.begin() + sector * 512, 512, 0);
    return bytes;
}

TEST_F(DiskImageDlgLogicTest, RescueReadsPastTheBadSectorShowingItInTheWindow)
{
    DamagedDisk disk(host);
    const std::string image = drive.PathFor("rescued.img");
    host.controls.savePath = image;
    commands.OnRescue();
    EXPECT_TRUE(commands.IsJobAlive());
    ASSERT_TRUE(host.RunUntilJobEnded(commands));

    EXPECT_EQ(ReadWholeFile(image), PatternWithZerosAt(DamagedDisk::kBadSector));
    RescueMap map(2880);
    std::string error;
    ASSERT_EQ(ReadMapFile(image + ".map", map, error), MapReadResult::Read) << error;
    EXPECT_EQ(map.SectorsIn(SectorState::Bad), std::vector<int>{DamagedDisk::kBadSector});
    EXPECT_EQ(map.Count(SectorState::Finished), 2879);
    // The window opened before the job began, saw the disk and the bad
    // sector, and has the report; the dialog is idle, Rescue focused.
    const int opened = host.IndexOf("OpenRescueWindow(" + image + "|" + image + ".map)");
    EXPECT_GE(opened, 0);
    EXPECT_LT(opened, host.IndexOf("SetJobButton(read,busy)"));
    ASSERT_EQ(host.listeners.size(), 1u);
    EXPECT_EQ(host.listeners[0]->begins, 1);
    EXPECT_EQ(host.listeners[0]->sectors, 2880);
    EXPECT_EQ(host.listeners[0]->last[DamagedDisk::kBadSector], SectorState::Bad);
    EXPECT_EQ(host.Count("ShowRescueEnded(complete)"), 1);
    EXPECT_NE(host.rescueReport.find("Rescued 2,879 of 2,880 sectors"), std::string::npos)
        << host.rescueReport;
    EXPECT_NE(host.rescueReport.find("Map: " + image + ".map"), std::string::npos);
    EXPECT_GT(host.IndexOf("ShowRescueEnded(complete)"), host.IndexOf("Focus(" + std::to_string(kIdRescue) + ")"));
    for (int id : LockSetOf(JobKind::Read))
        EXPECT_TRUE(host.enabled[id]) << id;
    EXPECT_EQ(host.m_bRunning, 0);
}

// An image that has no map is never taken over by a rescue, and the
// refusal names no command-line option.
TEST_F(DiskImageDlgLogicTest, RescueRefusesAnImageWithoutItsMap)
{
    DamagedDisk disk(host);
    const std::string image = drive.PathFor("keep.img");
    const std::vector<std::uint8_t> earlier(kBytesPerDisk, 0x42);
    WriteWholeFile(image, earlier);
    host.controls.savePath = image;
    commands.OnRescue();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(ReadWholeFile(image), earlier);
    EXPECT_FALSE(FileExists(image + ".map"));
    EXPECT_EQ(host.Count("ShowMessage(Rescue|Unable to rescue the disk.\n" + image +
                         " already exists and there is no map " + image +
                         ".map to continue it by; choose another name.)"),
              1);
    EXPECT_EQ(host.Count("ShowRescueEnded(stopped)"), 1);
}

struct ResumeCase {
    const char* name;
    bool yes;
};

class ResumeQuestion : public DiskImageDlgLogicTest, public testing::WithParamInterface<ResumeCase> {};

// A map beside the image: the window shows it, the person is told the
// rescue goes on from it, and only Yes goes on; it reads only what the
// map does not hold.
TEST_P(ResumeQuestion, OnlyYesGoesOnFromTheMap)
{
    const std::string image = drive.PathFor("resumed.img");
    host.controls.savePath = image;
    {
        DamagedDisk disk(host);
        commands.OnRescue();
        ASSERT_TRUE(host.RunUntilJobEnded(commands));
    }
    // The disk is mended, and none of its sectors is what the map holds:
    // a sector read again would show.
    DriveModel mended(DriveMechanics::BuiltIn(), std::vector<std::uint8_t>(kBytesPerDisk, 0xEE));
    ModelInTheDrive inUse(host, mended);
    const std::vector<std::uint8_t> before = ReadWholeFile(image);
    host.lines.clear();
    host.answerYes = GetParam().yes;
    commands.OnRescue();
    const std::string question = std::string("AskYesNo(") + kRescueCaption + "|" +
                                 ResumeNotice(image) + "\n\nResume the rescue?)";
    // The map is in the window while the question is asked.
    EXPECT_EQ(host.IndexOf("ShowRescueMap(" + image + "|" + image + ".map)"), 0);
    EXPECT_EQ(host.IndexOf(question), 1);
    if (!GetParam().yes) {
        EXPECT_FALSE(commands.IsJobAlive());
        EXPECT_EQ(host.lines.size(), 2u);
        EXPECT_EQ(ReadWholeFile(image), before);
        EXPECT_EQ(mended.Transfers(), 0);
        return;
    }
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    std::vector<std::uint8_t> expected = before;
    std::fill_n(expected.begin() + DamagedDisk::kBadSector * 512, 512, 0xEE);
    EXPECT_EQ(ReadWholeFile(image), expected);
    ASSERT_EQ(host.listeners.size(), 2u);
    EXPECT_EQ(host.listeners[1]->finishedAtBegin, 2879);
    EXPECT_EQ(host.Count("ShowRescueEnded(complete)"), 1);
}

INSTANTIATE_TEST_SUITE_P(Answers, ResumeQuestion,
                         testing::Values(ResumeCase{"no", false}, ResumeCase{"yes", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A plain read that meets the bad sector offers to go on as a rescue.
// Yes: the rescue starts from where the read stopped, with the sectors
// it read (not read again: another disk, with no bad sector, is put in
// while the box is open), and its map.  No: the read's own rule and message, as without the offer.
TEST_F(DiskImageDlgLogicTest, ReadErrorOffersARescueFromWhereItStopped)
{
    DamagedDisk disk(host);
    const std::string image = drive.PathFor("read.img");
    host.controls.savePath = image;
    host.acceptRescue = true;
    std::vector<std::uint8_t> other(kBytesPerDisk, 0xEE);
    host.whileOffering = [&] { disk.Model().InsertDisk(other); };
    commands.OnStart();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));

    const std::string stopped =
        "The modelled disk has a bad sector 40 (cylinder 1, head 0, sector 5): it cannot be read.\n"
        "Reading stopped at sector 40 (cylinder 1, head 0, sector 5).";
    EXPECT_EQ(host.Count("OfferRescue(Ooops!!! An Error|" + stopped +
                         "\n\nGo on as a rescue from here? The 40 of 2880 sectors read are kept, and "
                         "the rest of the disk is read around the damaged sectors into " +
                         image + ", with a map of what is rescued in " + image +
                         ".map.\nNo keeps the sectors read as a plain read does.)"),
              1);
    EXPECT_TRUE(host.systemErrors.empty());
    std::vector<std::uint8_t> expected = other;
    const std::vector<std::uint8_t> pattern = VirtualDrive::Pattern(40 * 512);
    std::copy(pattern.begin(), pattern.end(), expected.begin());
    EXPECT_EQ(ReadWholeFile(image), expected);
    RescueMap map(2880);
    std::string error;
    ASSERT_EQ(ReadMapFile(image + ".map", map, error), MapReadResult::Read) << error;
    EXPECT_TRUE(map.AllFinished());
    ASSERT_EQ(host.listeners.size(), 1u);
    EXPECT_EQ(host.listeners[0]->finishedAtBegin, 40);
    EXPECT_LT(host.IndexOf("JobEnded"), host.IndexOf("OpenRescueWindow(" + image + "|" + image + ".map)"));
    EXPECT_EQ(host.Count("ShowRescueEnded(complete)"), 1);
    EXPECT_EQ(host.Count("SetJobButton(read,busy)"), 2);
}

TEST_F(DiskImageDlgLogicTest, ReadErrorAnsweredNoKeepsTheReadsOwnRule)
{
    DamagedDisk disk(host);
    const std::string image = drive.PathFor("read.img");
    host.controls.savePath = image;
    commands.OnStart();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    bool offered = false;
    for (const std::string& line : host.lines)
        offered = offered || line.rfind("OfferRescue(", 0) == 0;
    EXPECT_TRUE(offered);
    ASSERT_EQ(host.systemErrors.size(), 1u);
    EXPECT_EQ(host.systemErrors[0],
              "Ooops!!! An Error|The modelled disk has a bad sector 40 (cylinder 1, head 0, "
              "sector 5): it cannot be read.\nReading stopped at sector 40 (cylinder 1, head 0, "
              "sector 5). The image " + image + " is incomplete: it holds the first 40 of 2880 sectors. "
              "Its map " + image + ".map marks the rest as not read; a rescue into " + image +
              " goes on from there.");
    EXPECT_EQ(ReadWholeFile(image), VirtualDrive::Pattern(40 * 512));
    EXPECT_TRUE(FileExists(image + ".map"));
    EXPECT_TRUE(host.listeners.empty());
    EXPECT_EQ(host.lines.back(), "Focus(" + std::to_string(kIdStart) + ")");
}

// Where a rescue could not start afresh (a file at the save path), the
// read's error is shown as it always was and nothing is asked.
TEST_F(DiskImageDlgLogicTest, ReadErrorOffersNoRescueOverAnEarlierFile)
{
    DamagedDisk disk(host);
    const std::string image = drive.PathFor("keep.img");
    const std::vector<std::uint8_t> earlier(3000, 0x42);
    WriteWholeFile(image, earlier);
    host.controls.savePath = image;
    host.acceptRescue = true;
    host.answerYes = true;  // to replacing the earlier file
    commands.OnStart();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(host.Count(std::string("AskYesNo(") + kConfirmReplaceCaption + "|" +
                         ConfirmReplaceText(image, drive.drivePath()) + ")"),
              1);
    for (const std::string& line : host.lines)
        EXPECT_NE(line.rfind("OfferRescue(", 0), 0u) << line;
    EXPECT_EQ(ReadWholeFile(image), earlier);
    ASSERT_EQ(host.systemErrors.size(), 1u);
    EXPECT_TRUE(host.listeners.empty());
}

struct ReplaceCase {
    const char* name;
    bool yes;
};

class ReplaceQuestion : public DiskImageDlgLogicTest, public testing::WithParamInterface<ReplaceCase> {};

// Start over a file at the image's name asks first, whether Browse chose
// the name or an earlier read left it in the field; No (also the answer of
// Enter, Space and Escape on the question) keeps the file byte for byte
// and reads nothing; Yes replaces it with the disk.
TEST_P(ReplaceQuestion, OnlyYesReplacesTheFile)
{
    DriveModel model(DriveMechanics::BuiltIn(), VirtualDrive::Pattern(kBytesPerDisk));
    ModelInTheDrive inUse(host, model);
    const std::string image = drive.PathFor("kept.img");
    host.controls.savePath = image;
    commands.OnStart();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    for (const std::string& line : host.lines)
        EXPECT_NE(line.rfind("AskYesNo(", 0), 0u) << "asked before making a new file: " << line;
    const std::vector<std::uint8_t> earlier(kBytesPerDisk, 0x42);
    WriteWholeFile(image, earlier);
    const int transfers = model.Transfers();

    host.lines.clear();
    host.answerYes = GetParam().yes;
    commands.OnStart();
    const std::string question = std::string("AskYesNo(") + kConfirmReplaceCaption + "|" +
                                 ConfirmReplaceText(image, drive.drivePath()) + ")";
    ASSERT_FALSE(host.lines.empty());
    EXPECT_EQ(host.lines[0], question);
    if (!GetParam().yes) {
        EXPECT_EQ(host.lines.size(), 1u);
        EXPECT_FALSE(commands.IsJobAlive());
        EXPECT_EQ(host.m_bRunning, 0);
        EXPECT_EQ(model.Transfers(), transfers);
        EXPECT_EQ(ReadWholeFile(image), earlier);
        return;
    }
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(host.Count(question), 1);
    EXPECT_EQ(ReadWholeFile(image), VirtualDrive::Pattern(kBytesPerDisk));
}

INSTANTIATE_TEST_SUITE_P(Answers, ReplaceQuestion,
                         testing::Values(ReplaceCase{"no", false}, ReplaceCase{"yes", true}),
                         [](const auto& info) { return std::string(info.param.name); });

// A folder at the name is no file to replace: the read says that it cannot
// make its file there, and nothing is asked.
TEST_F(DiskImageDlgLogicTest, StartIntoAFolderAsksNothing)
{
    const std::string folder = drive.PathFor("folder.img");
    std::filesystem::create_directory(folder);
    host.controls.savePath = folder;
    commands.OnStart();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    for (const std::string& line : host.lines)
        EXPECT_NE(line.rfind("AskYesNo(", 0), 0u) << line;
    EXPECT_TRUE(std::filesystem::is_directory(folder));
}

// What a write refuses whatever disk is in the drive is said before the
// question about the disk, which is not asked: an image that is not there
// (removed after it was chosen), and an image a read left unfinished.
TEST_F(DiskImageDlgLogicTest, WriteOfAnImageItCannotTakeSaysSoBeforeAsking)
{
    const std::string missing = drive.PathFor("gone.img");
    WriteWholeFile(missing, std::vector<std::uint8_t>(kBytesPerDisk, 0xA5));
    host.nextChoice = {missing, 0};
    commands.OnBrowseOpen();
    std::filesystem::remove(missing);
    const std::string half = drive.PathFor("half.img");
    {
        DamagedDisk damaged(host);
        host.controls.savePath = half;
        commands.OnStart();
        ASSERT_TRUE(host.RunUntilJobEnded(commands));
    }
    ASSERT_TRUE(FileExists(half + ".map"));
    host.answerYes = true;
    const struct {
        std::string image;
        std::string message;
    } cases[] = {
        {missing, "ShowMessage(Unable to open|Invalid Image File Please Make sure file is valid!!!\n" +
                      missing + ": No such file or directory.)"},
        {half, "ShowMessage(Unfinished Image|" + half +
                   " is an unfinished read: 40 of 2880 sectors; continue it with read --rescue (Rescue "
                   "in the dialog). Its map is " + half + ".map.\nNothing was written to the disk.)"},
    };
    for (const auto& c : cases) {
        host.m_strOpenPath = c.image;
        host.lines.clear();
        commands.OnWrite();
        EXPECT_EQ(host.lines, std::vector<std::string>{c.message}) << c.image;
        EXPECT_FALSE(commands.IsJobAlive());
    }
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), VirtualDrive::Pattern(kBytesPerDisk));
}

// While a job runs the keyboard rests on its Cancel: the keyboard goes to
// the busy button before the launch disables the control that had it, and
// comes back to it when the job enables it again after a step that cannot
// be cancelled (unpacking a compressed image before a write, packing one
// after a read).  A rescue's window holds the keyboard, on its Stop: the
// dialog's own focus goes to Start before the window opens.
TEST_F(DiskImageDlgLogicTest, TheKeyboardRestsOnTheJobsCancel)
{
    const std::string packed = drive.PathFor("packed.cim");
    host.nextChoice = {packed, 1};
    commands.OnBrowseSave();
    host.lines.clear();
    commands.OnStart();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    const std::string focusStart = "Focus(" + std::to_string(kIdStart) + ")";
    const std::string startOn = "EnableControl(" + std::to_string(kIdStart) + ",on)";
    EXPECT_EQ(host.lines[0], focusStart);
    // Packed: Start came back, and the keyboard with it, before the end.
    const auto focusedBetween = [&](const std::string& focus, const std::string& from) {
        const int first = host.IndexOf(from);
        const int last = host.IndexOf("JobEnded");
        for (int i = first + 1; first >= 0 && i < last; ++i)
            if (host.lines[static_cast<std::size_t>(i)] == focus)
                return true;
        return false;
    };
    EXPECT_TRUE(focusedBetween(focusStart, startOn));

    WriteWholeFile(drive.drivePath(), std::vector<std::uint8_t>(kBytesPerDisk, 0));
    host.m_strOpenPath = packed;
    host.answerYes = true;
    host.lines.clear();
    commands.OnWrite();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    const std::string focusWrite = "Focus(" + std::to_string(kIdWrite) + ")";
    const std::string writeOn = "EnableControl(" + std::to_string(kIdWrite) + ",on)";
    EXPECT_EQ(host.lines[1], focusWrite);
    EXPECT_TRUE(focusedBetween(focusWrite, writeOn));
    EXPECT_EQ(ReadWholeFile(drive.drivePath()), VirtualDrive::Pattern(kBytesPerDisk));

    const std::string rescued = drive.PathFor("rescued.cim");
    host.nextChoice = {rescued, 1};
    commands.OnBrowseSave();
    host.lines.clear();
    commands.OnRescue();
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(host.lines[0], focusStart);
    EXPECT_EQ(host.lines[1], "OpenRescueWindow(" + rescued + "|" + rescued + ".map)");
    // Start packed the rescued image and came back; the window kept the
    // keyboard.
    EXPECT_EQ(host.Count(startOn), 1);
    EXPECT_EQ(host.Count(focusStart), 1);
}

TEST(ConfirmWrite, NamesTheImageAndTheDriveAsPeopleKnowThem)
{
    EXPECT_EQ(ConfirmWriteText("C:\\images\\boot.img", "\\\\.\\A:"),
              "Write the image\nC:\\images\\boot.img\nonto the disk in drive A:?\n\n"
              "Everything on that disk will be replaced.");
    EXPECT_EQ(ConfirmWriteText("/home/a/boot.cim", "/dev/fd0"),
              "Write the image\n/home/a/boot.cim\nonto the disk in drive /dev/fd0?\n\n"
              "Everything on that disk will be replaced.");
    EXPECT_NE(ConfirmWriteText("x.img", "\\\\.\\PhysicalDrive1").find("\\\\.\\PhysicalDrive1"),
              std::string::npos);
}

TEST_F(DiskImageDlgLogicTest, ClicksWhileTheWorkerLivesStartNoSecondJob)
{
    host.controls.savePath = drive.PathFor("once.img");
    commands.OnStart();
    commands.OnStart();  // "Cancel"
    EXPECT_EQ(host.m_bRunning, 0);
    commands.OnStart();  // stopping: still no second job
    commands.OnWrite();
    EXPECT_EQ(host.m_bRunning, 0);
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(host.Count("SetJobButton(read,busy)"), 1);
    EXPECT_EQ(host.Count("ShowMessage(Alert!|Operation Cancelled.)"), 1);
    EXPECT_FALSE(FileExists(drive.PathFor("once.img")));
}

TEST_F(DiskImageDlgLogicTest, TheWorkersInputsStayAsLaunchedWhileItLives)
{
    const std::string target = drive.PathFor("kept.img");
    host.controls.savePath = target;
    commands.OnStart();
    host.controls = {"/elsewhere/other.cim", "/elsewhere/in.img", true, "typed status"};
    commands.OnStart();  // the Cancel click reads the controls back
    EXPECT_EQ(host.m_strSavePath, target);
    EXPECT_EQ(host.m_strOpenPath, "");
    EXPECT_EQ(host.m_bCompressed, 0);
    EXPECT_EQ(commands.StatusText(), "typed status");
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(host.m_strSavePath, target);
}

TEST_F(DiskImageDlgLogicTest, CloseWhileRunningStopsTheJobAndClosesAfterItsEnd)
{
    EXPECT_TRUE(commands.RequestClose(0));
    host.controls.savePath = drive.PathFor("closing.img");
    commands.OnStart();
    EXPECT_FALSE(commands.RequestClose(0));
    EXPECT_EQ(host.m_bRunning, 0);
    EXPECT_EQ(host.Count("EndDialog(0)"), 0);
    ASSERT_TRUE(host.RunUntilJobEnded(commands));
    EXPECT_EQ(host.Count("EndDialog(0)"), 1);
    EXPECT_GT(host.IndexOf("EndDialog(0)"), host.IndexOf("JobEnded"));
    EXPECT_FALSE(FileExists(drive.PathFor("closing.img")));
}

// "&Done" takes what the controls show into the members, as a dialog's OK
// does; any other close leaves them.
TEST_F(DiskImageDlgLogicTest, DoneReadsTheControlsBackAndOtherClosesDoNot)
{
    host.controls = {"/shown/save.cim", "/shown/open.img", true, "shown status"};
    EXPECT_TRUE(commands.RequestClose(2));
    EXPECT_EQ(host.m_strSavePath, "");
    EXPECT_EQ(host.m_bCompressed, 0);
    EXPECT_TRUE(commands.RequestClose(kDialogAccepted));
    EXPECT_EQ(host.m_strSavePath, "/shown/save.cim");
    EXPECT_EQ(host.m_strOpenPath, "/shown/open.img");
    EXPECT_EQ(host.m_bCompressed, 1);
    EXPECT_EQ(commands.StatusText(), "shown status");
}

struct HomepageCase {
    const char* name;
    const char* reason;
    const char* expected;
};

TEST(HomepageFailure, NamesTheAddressAndExpandsOnlyItsOwnInsert)
{
    const std::string url = "file:///C:/Mirvel/homepage/index.html";
    const HomepageCase cases[] = {
        {"noReason", "",
         "Unable to open the home page file:///C:/Mirvel/homepage/index.html.\n"
         "No program to show web pages was found.\nOpen the address in a web browser."},
        {"reasonWithItsLineEnd", "File not found.\r\n",
         "Unable to open the home page file:///C:/Mirvel/homepage/index.html.\nFile not found.\n"
         "Open the address in a web browser."},
        {"insertIsTheAddress", "%1 is not a valid application.",
         "Unable to open the home page file:///C:/Mirvel/homepage/index.html.\n"
         "file:///C:/Mirvel/homepage/index.html is not a valid application.\n"
         "Open the address in a web browser."},
        {"otherInsertsGo", "Cannot open %1 with %2%3.",
         "Unable to open the home page file:///C:/Mirvel/homepage/index.html.\n"
         "Cannot open file:///C:/Mirvel/homepage/index.html with .\n"
         "Open the address in a web browser."},
        {"percentSignAloneStays", "100% failed",
         "Unable to open the home page file:///C:/Mirvel/homepage/index.html.\n100% failed\n"
         "Open the address in a web browser."},
    };
    for (const HomepageCase& c : cases)
        EXPECT_EQ(HomepageFailureText(url, c.reason), c.expected) << c.name;
}

struct FilterCase {
    const char* filter;
    int index;
    const char* extension;
};

TEST(FileChoice, FilterExtensionOfEachEntry)
{
    const FilterCase cases[] = {
        {kSaveFilter, 0, "img"}, {kSaveFilter, 1, "cim"}, {kSaveFilter, 2, "exe"},
        {kSaveFilter, 3, ""},    {kSaveFilter, -1, ""},   {kOpenFilter, 0, ""},
        {kOpenFilter, 2, "cim"}, {kOpenFilter, 4, ""},    {kOpenFilter, 5, ""},
        {"All (*.*)|*.*||", 0, ""}, {"Two (*.a;*.b)|*.a;*.b||", 0, ""},
    };
    for (const FilterCase& c : cases)
        EXPECT_EQ(FilterExtension(c.filter, c.index), c.extension) << c.filter << " " << c.index;
}

// The Write group's dialog offers every name an image may have: each kind
// (raw under the names other programs give it, compressed,
// self-extracting) in the first entry, and any file at all in the last.
TEST(FileChoice, TheOpenFilterListsEveryImageKindAndAllFiles)
{
    std::vector<std::string> patterns;
    std::string::size_type start = 0;
    for (bool isPattern = false;; isPattern = !isPattern) {
        const std::string::size_type bar = std::string(kOpenFilter).find('|', start);
        if (bar == std::string::npos || bar == start)
            break;
        if (isPattern)
            patterns.push_back(std::string(kOpenFilter).substr(start, bar - start));
        start = bar + 1;
    }
    ASSERT_GE(patterns.size(), 2u);
    const auto matches = [](const std::string& patternList, const std::string& name) {
        std::string::size_type from = 0;
        for (;;) {
            const std::string::size_type semicolon = patternList.find(';', from);
            const std::string pattern = patternList.substr(from, semicolon - from);
            if (fnmatch(pattern.c_str(), name.c_str(), 0) == 0)
                return true;
            if (semicolon == std::string::npos)
                return false;
            from = semicolon + 1;
        }
    };
    for (const char* name : {"disk.img", "disk.ima", "disk.vfd", "disk.flp", "disk.bin", "disk.cim", "disk.exe"})
        EXPECT_TRUE(matches(patterns.front(), name)) << name;
    for (const char* name : {"disk.img", "disk", "DISK.IMA", "disk.144", ".hidden"})
        EXPECT_TRUE(matches(patterns.back(), name)) << name;
}

TEST(FileChoice, FolderAndNameOfAPath)
{
    const struct {
        const char* path;
        const char* folder;
        const char* name;
    } cases[] = {
        {"/a/b/disk.img", "/a/b", "disk.img"}, {"/disk.img", "/", "disk.img"},
        {"C:\\a\\disk.img", "C:\\a", "disk.img"}, {"C:\\disk.img", "C:\\", "disk.img"},
        {"disk.img", "", "disk.img"},          {"/a/b/", "/a/b", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FolderOf(c.path), c.folder) << c.path;
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
    }
}

TEST(FileChoice, OnlyABareNameTakesTheExtension)
{
    EXPECT_EQ(WithExtensionIfBare("/a/typed", "exe"), "/a/typed.exe");
    EXPECT_EQ(WithExtensionIfBare("C:\\a\\typed", "cim"), "C:\\a\\typed.cim");
    EXPECT_EQ(WithExtensionIfBare("/a/typed.", "exe"), "/a/typed.");
    EXPECT_EQ(WithExtensionIfBare("/a/.hidden", "exe"), "/a/.hidden");
    EXPECT_EQ(WithExtensionIfBare("/a/typed", ""), "/a/typed");
    EXPECT_EQ(WithExtensionIfBare("", "img"), "");
    EXPECT_EQ(WithExtensionIfBare("/a/dir/", "img"), "/a/dir/");
}
}  // namespace
