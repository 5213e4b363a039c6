// The drive list against a fake sysfs and /dev tree in a private directory.
#include "disk/drive_list_posix.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

namespace fs = std::filesystem;

namespace {
class DriveListTest : public testing::Test {
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "mirvel-sysfs-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        root = pattern;
        fs::create_directories(Sys() / "block");
        fs::create_directories(Dev());
    }
    void TearDown() override { fs::remove_all(root); }

    fs::path Sys() const { return root / "sys"; }
    fs::path Dev() const { return root / "dev"; }

    static void Write(const fs::path& file, const std::string& text)
    {
        fs::create_directories(file.parent_path());
        std::ofstream(file) << text << "\n";
    }

    // A block device whose "device" link leads into devices/<devicePath>;
    // interface gives the USB interface's class and subclass above it.
    void AddBlock(const std::string& name, const std::string& removable, const std::string& size,
                  const std::string& interfaceClass = "", const std::string& interfaceSubclass = "",
                  bool withNode = true)
    {
        const fs::path usbInterface = Sys() / "devices" / ("usb-" + name) / "1-1:1.0";
        const fs::path scsiDevice = usbInterface / "host0" / "target0:0:0" / "0:0:0:0";
        fs::create_directories(scsiDevice);
        Write(scsiDevice / "vendor", "TEAC    ");
        Write(scsiDevice / "model", "FD-05PUB        ");
        if (!interfaceClass.empty()) {
            Write(usbInterface / "bInterfaceClass", interfaceClass);
            Write(usbInterface / "bInterfaceSubClass", interfaceSubclass);
        }
        const fs::path block = Sys() / "block" / name;
        fs::create_directories(block);
        fs::create_directory_symlink(scsiDevice, block / "device");
        if (!removable.empty())
            Write(block / "removable", removable);
        if (!size.empty())
            Write(block / "size", size);
        if (withNode)
            Write(Dev() / name, "");
    }

    std::vector<std::string> Paths() const
    {
        std::vector<std::string> paths;
        for (const DriveEntry& drive : ListFloppyDrives(Sys().string(), Dev().string()))
            paths.push_back(drive.path.substr(Dev().string().size()));
        return paths;
    }

    fs::path root;
};

TEST_F(DriveListTest, FloppyDrivesAndDisksThatLookLikeOne)
{
    AddBlock("fd0", "1", "2880");
    AddBlock("sda", "0", "500118192");                    // the system's disk
    AddBlock("sdb", "1", "0", "08", "04");                // USB floppy drive, no disk in it
    AddBlock("sdc", "1", "2880");                         // removable, the size of a floppy
    AddBlock("sdd", "1", "31116288", "08", "06");         // a USB stick
    AddBlock("sde", "0", "2880");                         // fixed, floppy-sized
    AddBlock("sdf", "1", "2880", "", "", false);          // no device node
    AddBlock("sdg", "1", "1440");                         // removable, the size of a 720 KB disk
    AddBlock("sdh", "1", "5760");                         // removable, the size of a 2.88 MB disk
    AddBlock("sdi", "1", "2000");                         // removable, a size no format has
    EXPECT_EQ(Paths(), (std::vector<std::string>{"/fd0", "/sdb", "/sdc", "/sdg", "/sdh"}));
}

TEST_F(DriveListTest, DescriptionsSayWhatEachDriveIs)
{
    AddBlock("fd0", "1", "2880");
    AddBlock("sdb", "1", "0", "08", "04");
    AddBlock("sdc", "1", "2880", "08", "06");
    AddBlock("sdd", "1", "2400", "08", "06");
    const std::vector<DriveEntry> drives = ListFloppyDrives(Sys().string(), Dev().string());
    ASSERT_EQ(drives.size(), 4u);
    EXPECT_EQ(drives[0].description, "floppy drive");
    EXPECT_EQ(drives[1].description, "USB floppy drive TEAC FD-05PUB");
    EXPECT_EQ(drives[2].description, "removable 1.44 MB disk TEAC FD-05PUB");
    EXPECT_EQ(drives[3].description, "removable 1.2 MB disk TEAC FD-05PUB");
}

TEST_F(DriveListTest, NoSysfsMeansNoDrives)
{
    fs::remove_all(Sys());
    EXPECT_TRUE(Paths().empty());
}
}  // namespace
