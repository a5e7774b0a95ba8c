/*
 * Tests the search for programs on PATH, using scratch folders in place of the machine's own. Each
 * lookup test saves PATH, writes small script files into those folders, points PATH at one of them
 * and then asks the finder. PATH belongs to the whole process, so a test has to put it back before
 * the next one runs. The splitting of a PATH string is tested apart, with the separator passed in,
 * so the forms of both systems are checked on either.
 */
#include "host/system/find_program.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"
#include "tests/support/scratch_dir.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
// Also read as a flag: *kExe is '.' here and the terminating zero elsewhere, which picks the
// wording expected from FindMediaTools.
const char kExe[] = ".exe";
#else
const char kExe[] = "";
#endif

namespace {

void SetPath(const std::string& value) {
#if defined(_WIN32)
    SetEnvironmentVariableA("PATH", value.c_str());
#else
    setenv("PATH", value.c_str(), 1);
#endif
}

// Puts PATH back when the test's scope ends, however it is left, so it must be made before the
// first SetPath. A PATH that was not set counts as an empty one.
class SavedPath {
  public:
    SavedPath() {
        const char* p = std::getenv("PATH");
        // Copied at once, because the pointer from getenv need not stay good after a later setenv.
        saved_ = p ? p : "";
    }
    ~SavedPath() { SetPath(saved_); }

  private:
    std::string saved_;
};

std::filesystem::path MakeProgram(const std::filesystem::path& dir, const std::string& name) {
    const auto file = dir / (name + kExe);
    std::ofstream(file) << "#!/bin/sh\n";
    // On POSIX a newly written file has no execute permission. The temporary stream above has
    // already closed the file by now.
    std::filesystem::permissions(file, std::filesystem::perms::owner_all);
    return file;
}

TEST(SearchFolders, OnlyAbsoluteFolders) {
    EXPECT_EQ(SearchFolders("/usr/local/bin::bin:.:/usr/bin", ':'),
              (std::vector<std::string>{"/usr/local/bin", "/usr/bin"}));
    EXPECT_EQ(
        SearchFolders("C:\\ff;;.;\"C:\\Program Files\\x\";tools;\\\\srv\\share;D:/y", ';'),
        (std::vector<std::string>{"C:\\ff", "C:\\Program Files\\x", "\\\\srv\\share", "D:/y"}));
    EXPECT_TRUE(SearchFolders("", ':').empty());
}

TEST(FindProgram, NeverInTheCurrentDirectoryUnlessThePathSaysSo) {
    SavedPath saved;
    ScratchDir here, elsewhere;
    MakeProgram(here.path(), "ffmpeg");
    const auto real = MakeProgram(elsewhere.path(), "ffmpeg");
    CurrentDirectory cd(here.path());
    SetPath(".");
    // The one PATH entry is relative and so is dropped, though an ffmpeg lies in the current
    // directory.
    EXPECT_EQ(FindProgram("ffmpeg", ""), "");
    SetPath(elsewhere.path().string());
    EXPECT_EQ(std::filesystem::path(FindProgram("ffmpeg", "")), real);
}

TEST(FindMediaTools, SaysHowToGetThem) {
    SavedPath saved;
    ScratchDir empty, half;
    // With only ffmpeg here, the second case must name ffprobe as the missing one.
    MakeProgram(half.path(), "ffmpeg");
    SetPath(empty.path().string());
    const struct {
        std::string dir;
        std::string message;
    } cases[] = {
        // What to get, in the words of the system it runs on.
        {"", std::string("ffmpeg") + kExe + " was not found " +
                 (*kExe ? "beside gammahost.exe or " : "") + "on the PATH: " +
                 (*kExe ? "get a Windows build of ffmpeg (ffmpeg.exe and ffprobe.exe)"
                        : "install ffmpeg (on Debian and Ubuntu: apt-get install ffmpeg)")},
        {half.path().string(), std::string("no ffprobe") + kExe + " in " + half.path().string()},
    };
    for (const auto& c : cases) {
        try {
            FindMediaTools(c.dir);
            ADD_FAILURE() << "found tools in " << c.dir;
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitData);
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
            EXPECT_NE(std::string(e.what()).find("--ffmpeg"), std::string::npos) << e.what();
        }
    }
    // Completes the pair, so the folder refused above is now accepted.
    MakeProgram(half.path(), "ffprobe");
    const MediaTools tools = FindMediaTools(half.path().string());
    EXPECT_EQ(std::filesystem::path(tools.ffprobe), half.path() / (std::string("ffprobe") + kExe));
}

}  // namespace
