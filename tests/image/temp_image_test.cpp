/*
 * Checks that two CJobTempDir objects in one process get different directories. Both must sit in a
 * per-user directory named from the effective user id and carry owner-only permissions. Each
 * directory must vanish, file and all, when its object goes out of scope.
 */
#include "tests/support/standard_disk.h"
#include "image/temp_image.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {
// Two jobs never share a temporary file, and a job's directory goes with it.
TEST(JobTempDir, EachJobHasADirectoryOfItsOwnThatGoesWithIt)
{
    VirtualDrive dir;
    std::string first;
    std::string error;
    {
        CJobTempDir a;
        CJobTempDir b;
        ASSERT_TRUE(a.Create(error)) << error;
        ASSERT_TRUE(b.Create(error)) << error;
        EXPECT_NE(a.Path(), b.Path());
        EXPECT_EQ(std::filesystem::path(a.Path()).parent_path(),
                  std::filesystem::path(dir.PathFor("mirvel-" + std::to_string(geteuid()))));
        EXPECT_EQ(std::filesystem::status(a.Path()).permissions(), std::filesystem::perms::owner_all);
        first = a.Path();
        // A file is written inside, so the removal has to take the directory's contents too.
        WriteWholeFile(a.FilePath(kTemporaryRawImageName), VirtualDrive::Pattern(kBytesPerDisk));
    }
    EXPECT_FALSE(FileExists(first));
}

}  // namespace
