/*
 * Checks how the names given to a batch run become a list of clips, each with an input, a relative
 * name and an output. The first three tests pass literal strings and lists to the name helpers and
 * to ShardOf. The BatchFolder tests build a small tree under the temp directory, describe it with
 * a BatchInputs and hand that to GatherClips. They compare relative names and outputs, or expect a
 * HostError where an output would clash with another output or with an input.
 */
#include "host/commands/batch_inputs.h"

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"

namespace {

namespace fs = std::filesystem;

// An empty result means that nothing of the path is kept. A path with ".." gives that even when it
// ends up inside, as "day1/../a.mp4" does, and so does a drive prefix without a slash after it.
TEST(BatchInputs, KeptPart) {
    const std::pair<const char*, const char*> cases[] = {
        {"clip.mp4", "clip.mp4"},  {"./day1//a.mov", "day1/a.mov"},
        {"shoot/", "shoot"},       {".", ""},
        {"/media/card/a.mp4", ""}, {"../elsewhere/a.mp4", ""},
        {"day1/../a.mp4", ""},     {"C:clips/a.mp4", ""},
    };
    for (const auto& [path, kept] : cases) EXPECT_EQ(KeptPart(path, '/'), kept) << path;
    // The separator is a parameter, so the backslash form is checked on each platform; the result
    // has forward slashes either way.
    EXPECT_EQ(KeptPart("day1\\a.mov", '\\'), "day1/a.mov");
    EXPECT_EQ(KeptPart("C:\\clips\\a.mov", '\\'), "");
}

TEST(BatchInputs, NamesAndExtensions) {
    for (const char* clip : {"a.mp4", "A001.MOV", "take.2.mkv", "deck.mxf"})
        EXPECT_TRUE(IsClipName(clip)) << clip;
    // Hidden files, the parts filter stages beside an output, other files.
    for (const char* other :
         {"notes.txt", "._a.mov", ".a.mp4", "a.gammahost-42.part.mp4", "mp4", "a.mp4.json"})
        EXPECT_FALSE(IsClipName(other)) << other;
    EXPECT_EQ(WithExtension("day1/a.MOV", "mkv"), "day1/a.mkv");
    // Only a dot in the last component starts an extension, so the one in "v1.0" stays and the new
    // extension is appended.
    EXPECT_EQ(WithExtension("v1.0/noext", "mkv"), "v1.0/noext.mkv");
    EXPECT_EQ(WithExtension("day1/a.MOV", ""), "day1/a.MOV");
    // A carriage return before the newline is dropped, an empty line gives no path, blanks inside
    // a name stay, and the last line counts without a newline.
    EXPECT_EQ(ListedPaths("a.mp4\r\n\nb c.mov\nlast.mkv"),
              (std::vector<std::string>{"a.mp4", "b c.mov", "last.mkv"}));
}

TEST(BatchInputs, ShardsShareTheClipsOnce) {
    std::vector<BatchClip> clips;
    for (int i = 0; i < 10; ++i) clips.push_back({std::to_string(i), std::to_string(i), ""});
    std::vector<std::string> seen;
    // Shards are numbered from 1 and dealt in turn: of the ten clips, shard 1 of 3 takes 0, 3, 6
    // and 9, and shard 2 takes 1, 4 and 7.
    for (int k = 1; k <= 3; ++k)
        for (const BatchClip& c : ShardOf(clips, k, 3)) seen.push_back(c.input);
    EXPECT_EQ(seen, (std::vector<std::string>{"0", "3", "6", "9", "1", "4", "7", "2", "5", "8"}));
    // With more shards than clips, shard 4 of 12 gets index 3 alone, while shard 11 would start at
    // index 10, past the last one, 9.
    EXPECT_EQ(ShardOf(clips, 4, 12).size(), 1u);
    EXPECT_TRUE(ShardOf(clips, 11, 12).empty());
}

class BatchFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        // The test's name is part of the folder's, so the tests of this fixture don't share a
        // tree.
        root_ = fs::temp_directory_path() /
                ("batch_inputs_" +
                 std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // An interrupted run may have left its tree behind, and extra clips in it would change the
        // lists expected.
        fs::remove_all(root_);
        fs::create_directories(root_);
        for (const char* f : {"shoot/b.mp4", "shoot/a.MOV", "shoot/notes.txt", "shoot/day2/c.mkv",
                              "shoot/out/old.mp4", "shoot/.hidden/d.mp4"})
            Make(f);
    }
    void TearDown() override { fs::remove_all(root_); }
    void Make(const std::string& name) {
        fs::create_directories((root_ / name).parent_path());
        std::ofstream(root_ / name) << name;
    }
    std::string Path(const std::string& name) const { return (root_ / name).string(); }
    BatchInputs Inputs(std::vector<std::string> paths) const {
        BatchInputs in;
        in.paths = std::move(paths);
        // The output folder lies inside the input folder, so a recursive walk meets old.mp4 unless
        // it leaves that folder out.
        in.outputDir = Path("shoot/out");
        return in;
    }
    static std::vector<std::string> Relative(const std::vector<BatchClip>& clips) {
        std::vector<std::string> r;
        for (const BatchClip& c : clips) r.push_back(c.relative);
        return r;
    }

    fs::path root_;
};

TEST_F(BatchFolder, AFolderGivesItsClipsInByteOrder) {
    BatchInputs in = Inputs({Path("shoot")});
    EXPECT_EQ(Relative(GatherClips(in)), (std::vector<std::string>{"a.MOV", "b.mp4"}));
    // Into subfolders, but never into the output folder or a hidden one.
    in.recursive = true;
    in.format = "mkv";
    const std::vector<BatchClip> clips = GatherClips(in);
    EXPECT_EQ(Relative(clips), (std::vector<std::string>{"a.MOV", "b.mp4", "day2/c.mkv"}));
    // The expected text joins with "/" by hand, because the part after the output folder has
    // forward slashes on each platform.
    EXPECT_EQ(clips[2].output, Path("shoot/out") + "/day2/c.mkv");
    EXPECT_EQ(clips[0].output, Path("shoot/out") + "/a.mkv");
}

TEST_F(BatchFolder, OneFileNamedTwiceCountsOnce) {
    // The second spelling differs only as text, and the folder yields the same file a third time.
    // The result is still sorted: a.MOV comes first although b.mp4 was named first.
    const BatchInputs in = Inputs({Path("shoot/b.mp4"), Path("shoot/./b.mp4"), Path("shoot")});
    EXPECT_EQ(Relative(GatherClips(in)), (std::vector<std::string>{"a.MOV", "b.mp4"}));
}

TEST_F(BatchFolder, TwoFilesOntoOneOutputAreRefused) {
    Make("other/b.mp4");
    Make("shoot/b.mkv");
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{Path("shoot/b.mp4"), Path("other/b.mp4")}, "would both be written to"},
        {{Path("shoot")}, "would both be written to"},  // b.mkv and b.mp4, with --format
    };
    for (const auto& [paths, message] : cases) {
        BatchInputs in = Inputs(paths);
        in.format = "mkv";
        try {
            GatherClips(in);
            // ADD_FAILURE records the failure without throwing, so the handler below sees only
            // what GatherClips throws.
            ADD_FAILURE() << "accepted " << paths[0];
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitUsage);
            EXPECT_NE(std::string(e.what()).find(message), std::string::npos) << e.what();
        }
    }
}

TEST_F(BatchFolder, NamesThatDifferInCaseCollideWhereTheSystemSaysSo) {
    Make("shoot/A.mov");
    // The fixture made b.mp4, so finding it as B.MP4 shows that case is ignored here and that
    // A.mov has overwritten a.MOV.
    if (fs::exists(root_ / "shoot" / "B.MP4"))
        GTEST_SKIP() << "this file system takes A.mov and a.MOV for one file";
    BatchInputs in = Inputs({Path("shoot")});
    EXPECT_EQ(GatherClips(in).size(), 3u);
    in.namesIgnoreCase = true;
    EXPECT_THROW(GatherClips(in), HostError);
}

TEST_F(BatchFolder, AnOutputOverItsInputIsRefused) {
    // The relative name is old.mp4 and no format is set, so the output path is the input itself.
    BatchInputs in = Inputs({Path("shoot/out/old.mp4")});
    in.outputDir = Path("shoot/out");
    try {
        GatherClips(in);
        ADD_FAILURE() << "accepted";
    } catch (const HostError& e) {
        EXPECT_EQ(e.code(), kExitUsage);
        EXPECT_NE(std::string(e.what()).find("would be written over its input"), std::string::npos);
    }
}

TEST_F(BatchFolder, AMissingNameIsAClipThatFilterReports) {
    const std::vector<BatchClip> clips = GatherClips(Inputs({"missing.mp4"}));
    // An assertion that ends the test, since clips[0] on an empty list would be undefined.
    ASSERT_EQ(clips.size(), 1u);
    EXPECT_EQ(clips[0].relative, "missing.mp4");
}

}  // namespace
