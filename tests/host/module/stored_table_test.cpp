/*
 * Loads tables into the built module through LoadThroughStoredTable and reads them back from the
 * module's info. The tests redirect the temporary directory and then check that nothing is left in
 * it, whether the load succeeds or is refused. The first also guards the user's current directory
 * and the gamma.ini there.
 */
#include "host/module/stored_table.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

#include "host/module/plugin_host.h"
#include "host/system/host_error.h"
#include "host/tables/key_points.h"
#include "tests/support/scratch_dir.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <cstdlib>
#endif

namespace {

// Points the system's temporary directory somewhere else for a test.
class TemporaryDirectoryIs {
  public:
    explicit TemporaryDirectoryIs(const std::filesystem::path& dir) {
#if defined(_WIN32)
        wchar_t old[32768];
        const DWORD n = GetEnvironmentVariableW(L"TMP", old, 32768);
        // The call returns 0 when it has nothing to copy and the needed size when the buffer is
        // too small; in neither case is old used.
        had_ = n > 0 && n < 32768;
        if (had_) saved_ = old;
        SetEnvironmentVariableW(L"TMP", dir.wstring().c_str());
#else
        const char* old = std::getenv("TMPDIR");
        had_ = old != nullptr;
        // Copied before setenv, which may invalidate the pointer that getenv returned.
        if (had_) saved_ = old;
        setenv("TMPDIR", dir.c_str(), 1);
#endif
    }
    ~TemporaryDirectoryIs() {
#if defined(_WIN32)
        // A null value removes the variable, so one that was not there before is not left behind.
        SetEnvironmentVariableW(L"TMP", had_ ? saved_.c_str() : nullptr);
#else
        if (had_)
            setenv("TMPDIR", saved_.c_str(), 1);
        else
            unsetenv("TMPDIR");
#endif
    }

  private:
    bool had_ = false;
    std::filesystem::path::string_type saved_;
};

// A text that does not parse is reported as a test failure, but a table is still built from
// whatever points there are.
LumaTable PointsTable(const char* text) {
    std::vector<KeyPoint> points;
    EXPECT_EQ(ParseKeyPoints(text, &points), "");
    return KeyPointTable(points, Interpolation::kPchip);
}

std::string Contents(const std::filesystem::path& file) {
    // Binary mode keeps the \r\n of the decoy as written; text mode on Windows would turn it into
    // \n and spoil the comparison.
    std::ifstream in(file, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(StoredTableCheck, TableReachesTheModuleAndNothingElseIsTouched) {
    // Declared before cwd and tmp, so both directories are destroyed after those two.
    ScratchDir user, temporary;
    // A gamma.ini in the user's directory must neither be read nor written.
    const std::string decoy = "[Gamma]\r\n128=0\r\n";
    // The decoy maps 128 to 0, while the table loaded below lies between 80 and 230 there, so a
    // module that read this file would fail the comparison.
    const auto decoyFile = user.Write("gamma.ini", decoy);
    const CurrentDirectory cwd(user.path());
    const TemporaryDirectoryIs tmp(temporary.path());

    PluginHost host(GF_MODULE_PATH);
    host.Apply(host.RowOrThrow("Gamma"), 2200);  // the curve plays no part
    host.Refresh();
    const LumaTable table = PointsTable("0/0 64/80 192/230 255/255");
    LoadThroughStoredTable(host, table);

    EXPECT_EQ(ReadTable(host.info()), table);
    EXPECT_EQ(std::filesystem::current_path(), user.path());
    EXPECT_EQ(Contents(decoyFile), decoy);
    EXPECT_TRUE(std::filesystem::is_empty(temporary.path())) << "private directory left behind";
}

// Too long for the module's path buffer, and not ASCII. Windows has a short
// ASCII name for every such path; elsewhere the check refuses it, and the
// module keeps its table.
TEST(StoredTableCheck, LongNonAsciiTemporaryDirectory) {
    ScratchDir temporary;
    std::filesystem::path deep = temporary.path() / u8"T\u00e9mp";
    while (deep.native().size() < 230) deep /= "abcdefghijklmnopqrstuvwxyz";
    // Each turn of the loop adds a separator and 26 letters, so the length ends between 230 and
    // 256 unless the scratch path is longer already. No added name is long by itself; only the
    // whole path is.
    std::filesystem::create_directories(deep);
    const TemporaryDirectoryIs tmp(deep);

    PluginHost host(GF_MODULE_PATH);
    host.Refresh();
    const LumaTable inverted = PointsTable("0/255 255/0");
#if defined(_WIN32)
    LoadThroughStoredTable(host, inverted);
    EXPECT_EQ(ReadTable(host.info()), inverted);
#else
    const LumaTable before = ReadTable(host.info());
    try {
        LoadThroughStoredTable(host, inverted);
        ADD_FAILURE() << "loaded from " << deep;
    } catch (const HostError& e) {
        EXPECT_NE(std::string(e.what()).find("is not a short ASCII path; set TMPDIR"),
                  std::string::npos)
            << e.what();
    }
    EXPECT_EQ(ReadTable(host.info()), before);
#endif
    // Counts the entries left in the directory, for the load on Windows and for the refusal
    // elsewhere alike.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(deep), {}), 0);
}

}  // namespace
