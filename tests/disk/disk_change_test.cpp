// The rule of a regular file standing in for a drive, which the series'
// tests build on: no file is an empty drive, a file is a disk, another
// file put at the path is another disk, and a disk left in is the same.
#include "disk/disk_change.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {
namespace fs = std::filesystem;

struct Step {
    const char* what;  // "rm", "put NAME", "move NAME" (renamed over the drive), "write", "look"
    DriveLook seen;
};

class DiskChangeTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_folder = fs::temp_directory_path() /
                   ("mirvel-disk-change-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
                    ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_folder);
        fs::create_directories(m_folder);
        m_drive = (m_folder / "drive").string();
    }
    void TearDown() override { fs::remove_all(m_folder); }

    void Put(const fs::path& path) { std::ofstream(path, std::ios::binary) << "disk"; }

    void Do(const std::string& what)
    {
        if (what == "rm")
            fs::remove(m_drive);
        else if (what == "put")
            Put(m_drive);
        else if (what == "write")
            std::ofstream(m_drive, std::ios::binary | std::ios::app) << "more";
        else if (what == "move") {
            Put(m_folder / "next");
            fs::rename(m_folder / "next", m_drive);
        }
    }

    fs::path m_folder;
    std::string m_drive;
};

TEST_F(DiskChangeTest, FollowsTheFileAtThePath)
{
    const Step steps[] = {
        {"look", DriveLook::Empty},         {"put", DriveLook::AnotherDisk}, {"look", DriveLook::SameDisk},
        {"write", DriveLook::SameDisk},     {"move", DriveLook::AnotherDisk}, {"look", DriveLook::SameDisk},
        {"rm", DriveLook::Empty},           {"look", DriveLook::Empty},      {"put", DriveLook::AnotherDisk},
        {"move", DriveLook::AnotherDisk},   {"rm", DriveLook::Empty},
    };
    const auto watch = WatchDiskChanges(m_drive);
    int n = 0;
    for (const Step& step : steps) {
        Do(step.what);
        EXPECT_EQ(watch->Look(), step.seen) << "step " << n << " (" << step.what << ")";
        ++n;
    }
}

TEST_F(DiskChangeTest, AFolderAtThePathIsNoDisk)
{
    fs::create_directories(m_drive);
    EXPECT_EQ(WatchDiskChanges(m_drive)->Look(), DriveLook::Empty);
}
}  // namespace
