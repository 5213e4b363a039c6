/*
 * Tests the register of unfinished paths that RemoveUnfinishedBeforeExit deletes when a program
 * stops early. Paths enter through RegisterUnfinished or a CUnfinishedPath, whose destruction or
 * Release takes them out again. The removal runs in a forked child, so the test process keeps its
 * own register and forgets the entries afterwards. Registered files, and directories with their
 * contents, must go, while a FIFO, a finished path and a released path must stay.
 */
#include "image/unfinished_files.h"
#include "tests/support/virtual_drive.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {
// Runs RemoveUnfinishedBeforeExit in a child process, as a program that
// ends right after would; the register stays closed in the child only.
void RemoveInAChild()
{
    const pid_t child = fork();
    if (child == 0) {
        RemoveUnfinishedBeforeExit();
        // _exit skips the child's atexit handlers and static destructors, so nothing else runs on
        // the copied state.
        _exit(0);
    }
    int status = -1;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(UnfinishedFiles, ForcedStopRemovesWhatIsStillRegistered)
{
    VirtualDrive place;
    const std::string image = place.PathFor("reading.img");
    const std::string done = place.PathFor("done.img");
    const std::string jobDir = place.PathFor("job-dir");
    const std::string pipe = place.PathFor("pipe.img");
    WriteWholeFile(image, {1, 2, 3});
    WriteWholeFile(done, {4, 5, 6});
    std::filesystem::create_directory(jobDir);
    WriteWholeFile(jobDir + "/tmp.$$$", {7});
    ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);

    RegisterUnfinished(image, UnfinishedKind::File);
    RegisterUnfinished(jobDir, UnfinishedKind::Directory);
    RegisterUnfinished(pipe, UnfinishedKind::File);
    {
        CUnfinishedPath finished(done, UnfinishedKind::File);
    }
    CUnfinishedPath released(place.drivePath(), UnfinishedKind::File);
    released.Release();
    RemoveInAChild();

    EXPECT_FALSE(FileExists(image));
    EXPECT_FALSE(std::filesystem::exists(jobDir));
    EXPECT_TRUE(std::filesystem::is_fifo(pipe)) << "a pipe is never removed";
    EXPECT_TRUE(FileExists(done)) << "a finished file was removed";
    EXPECT_TRUE(FileExists(place.drivePath())) << "a released file was removed";
    // The parent's register still holds these entries, so they are forgotten to keep them out of
    // later tests.
    ForgetUnfinished(image);
    ForgetUnfinished(jobDir);
    ForgetUnfinished(pipe);
}
}  // namespace
