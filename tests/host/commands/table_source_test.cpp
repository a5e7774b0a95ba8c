/*
 * Checks that ChooseTable loads the right table into the module and describes it correctly,
 * whether it comes from the curve settings, a stored gamma.ini, key points or a curves file. Each
 * test works in a scratch directory made current, because gamma.ini and the curves file are found
 * by relative paths. For a clip run with a table of its own, ChooseTable also moves the process
 * into a private directory, which lasts as long as the TableSource. The tests therefore follow the
 * current directory and the input path as well as the table.
 */
#include "host/commands/table_source.h"

#include <filesystem>
#include <string>
#include <utility>

#include <gtest/gtest.h>

#include "host/module/setting_keys.h"
#include "host/system/host_error.h"
#include "host/tables/video_range.h"
#include "tests/support/scratch_dir.h"

namespace {

// A curves file of one composite curve through 0/0 64/100 255/255, its
// words big-endian (output, input).
std::string LiftCurvesFile() {
    std::string bytes;
    // After the first three words come output/input pairs, so the point 64/100 is stored as 100,
    // 64.
    for (int w : {1, 1, 3, 0, 0, 100, 64, 255, 255}) {
        // The shift binds tighter than the mask, so this is the high byte, and it has to go first.
        bytes += static_cast<char>(w >> 8 & 0xff);
        bytes += static_cast<char>(w & 0xff);
    }
    return bytes;
}

// The user's own gamma.ini: every input sent to 200.
std::string UserStoredTable() {
    // A flat table can't be confused with one made from the gamma and level settings, so a mix-up
    // of the two sources shows.
    std::string text = "[Gamma]\r\n";
    for (int i = 0; i < 256; ++i) text += std::to_string(i) + "=200\r\n";
    return text;
}

void Set(PluginHost& host, const char* key, int value) { host.Apply(host.RowOrThrow(key), value); }

// One row of the table below: the options and settings that select a source, then the texts and
// flag expected from it.
struct SourceCase {
    const char* what;
    // Null where the option isn't given.
    const char* points;      // --points
    bool curvesFile;         // --acv in/lift.acv
    bool videoRange;         // --range video
    bool storedTable;        // the settings switch the user's gamma.ini on
    const char* subtitle;    // plot's
    const char* label;       // preview's after half
    const char* note;        // a clip run's, "" for none
    // True when the table derives from the gamma and level settings; scaling it into video range
    // doesn't change that.
    bool fromCurveSettings;  //
};

// A row has an empty note exactly when the module's own table is used as it stands. Scaling, key
// points or a curves file mean a table made for the run, and hence a note.
const SourceCase kSources[] = {
    {"the settings' curve", nullptr, false, false, false,
     "Gamma=1.600 BlackLevel=16 WhiteLevel=235", "Gamma 1.600  levels 16 to 235", "", true},
    {"the settings' curve into video range", nullptr, false, true, false,
     "Gamma=1.600 BlackLevel=16 WhiteLevel=235, into 16..235",
     "Gamma 1.600  levels 16 to 235  into 16..235",
     "the table: the settings' curve scaled into 16..235, loaded by the module as the stored "
     "table from a private gamma.ini",
     true},
    {"the user's stored table", nullptr, false, false, true, "the stored table, from gamma.ini",
     "stored table gamma.ini", "", false},
    {"the user's stored table into video range", nullptr, false, true, true,
     "the stored table, from gamma.ini, into 16..235", "stored table gamma.ini  into 16..235",
     "the table: the stored table scaled into 16..235, loaded by the module as the stored table "
     "from a private gamma.ini",
     false},
    {"key points", "0/0 64/80 255/255", false, false, false, "key points 0/0 64/80 255/255, pchip",
     "points 0/0 64/80 255/255, pchip",
     "the table: key points 0/0 64/80 255/255, pchip, loaded by the module as the stored table "
     "from a private gamma.ini",
     false},
    // The stored-table switch is the module's own, but key points replace it.
    {"key points into video range, over a stored table", "0/0 64/80 255/255", false, true, true,
     "key points 0/0 64/80 255/255, pchip, into 16..235",
     "points 0/0 64/80 255/255, pchip, into 16..235",
     "the table: key points 0/0 64/80 255/255, pchip, into 16..235, loaded by the module as the "
     "stored table from a private gamma.ini",
     false},
    // The label names the file without its folder.
    {"a curves file", nullptr, true, false, false,
     "key points in/lift.acv: 0/0 64/100 255/255, natural", "curves file lift.acv natural",
     "the table: key points in/lift.acv: 0/0 64/100 255/255, natural, loaded by the module as "
     "the stored table from a private gamma.ini",
     false},
    {"a curves file into video range", nullptr, true, true, false,
     "key points in/lift.acv: 0/0 64/100 255/255, natural, into 16..235",
     "curves file lift.acv natural, into 16..235",
     "the table: key points in/lift.acv: 0/0 64/100 255/255, natural, into 16..235, loaded by "
     "the module as the stored table from a private gamma.ini",
     false},
};

TEST(TableSource, EachSourceIsInTheModuleAndSaysWhatItIs) {
    ScratchDir user;
    std::filesystem::create_directory(user.path() / "in");
    user.Write("in/lift.acv", LiftCurvesFile());
    user.Write("gamma.ini", UserStoredTable());
    const CurrentDirectory cwd(user.path());
    // Read back instead of taken from user.path(), since paths compare as text and the system may
    // spell the same folder differently, for example through a symbolic link.
    const std::filesystem::path home = std::filesystem::current_path();

    for (const SourceCase& c : kSources) {
        for (const TableUse use : {TableUse::kLoad, TableUse::kClipRun}) {
            const bool clipRun = use == TableUse::kClipRun;
            SCOPED_TRACE(std::string(c.what) + (clipRun ? ", clip run" : ""));
            // A new host for each row and each use, so that no setting or loaded table carries
            // over from the one before.
            PluginHost host(GF_MODULE_PATH);
            // The setting counts in thousandths: 1600 is the 1.600 in the expected texts.
            Set(host, kGammaKey, 1600);
            Set(host, kBlackLevelKey, 16);
            Set(host, kWhiteLevelKey, 235);
            Set(host, kUseStoredTableKey, c.storedTable ? 1 : 0);
            host.Refresh();
            // Taken before ChooseTable, which may replace the module's table. In the rows with the
            // stored-table switch on, this is already the user's flat table.
            const LumaTable settingsTable = ReadTable(host.info());

            Options options;
            if (c.points) {
                // The parser returns its error message, so an empty string means success.
                ASSERT_EQ(ParseKeyPoints(c.points, &options.points), "");
            }
            if (c.curvesFile) options.curvesFile = "in/lift.acv";
            if (c.videoRange) options.range = OutputRange::kVideo;
            options.input = "in/av.mp4";
            // ChooseTable may rewrite the options, so the input as given is kept for the
            // comparison below.
            const Options given = options;

            testing::internal::CaptureStderr();
            const TableSource source = ChooseTable(host, options, use);
            const std::string stderrText = testing::internal::GetCapturedStderr();

            // The table the source reports must be the one the module now holds, whichever way it
            // got there.
            EXPECT_EQ(source.table(), ReadTable(host.info()));
            // Key points and curves files replace the settings' table, so it can't serve as their
            // expected value.
            if (!c.points && !c.curvesFile) {
                EXPECT_EQ(source.table(),
                          c.videoRange ? IntoVideoRange(settingsTable) : settingsTable);
            }
            // Both the key points and the curves file hold three points; the other sources have
            // none.
            EXPECT_EQ(source.points().size(), c.points || c.curvesFile ? 3u : 0u);
            EXPECT_EQ(source.PlotSubtitle(host), c.subtitle);
            EXPECT_EQ(source.PictureLabel(host), c.label);
            EXPECT_EQ(source.fromCurveSettings(), c.fromCurveSettings);

            // Only a clip run that made its table stays in the private
            // directory, and only then do the paths need to be absolute.
            const bool inside = clipRun && *c.note != '\0';
            EXPECT_EQ(stderrText, inside ? "gammahost: note: " + std::string(c.note) + "\n" : "");
            EXPECT_EQ(std::filesystem::current_path() != home, inside);
            // A relative input would no longer resolve from the private directory, so in/av.mp4
            // becomes an absolute path under home. No such file was written, so the path is made
            // without needing one.
            EXPECT_EQ(options.input, inside ? (home / "in" / "av.mp4").string() : given.input);
        }
        // The source has gone out of scope at the end of each pass, which must bring the process
        // back; otherwise the next row wouldn't find in/lift.acv.
        EXPECT_EQ(std::filesystem::current_path(), home);
    }
}

TEST(TableSource, ClipRunDirectoryLastsAsLongAsTheRecordWherever) {
    ScratchDir user;
    const CurrentDirectory cwd(user.path());
    const std::filesystem::path home = std::filesystem::current_path();
    PluginHost host(GF_MODULE_PATH);
    Options options;
    // A falling curve, which can't pass for the rising one of the settings.
    ASSERT_EQ(ParseKeyPoints("0/255 255/0", &options.points), "");

    std::filesystem::path privateDir;
    {
        // Captured only to keep the note about the table out of the test's output.
        testing::internal::CaptureStderr();
        TableSource chosen = ChooseTable(host, options, TableUse::kClipRun);
        testing::internal::GetCapturedStderr();
        // As OpenClip moves it into the session.
        const TableSource held = std::move(chosen);
        // Read after the move, so this also shows that moving the source didn't end its stay in
        // the directory.
        privateDir = std::filesystem::current_path();
        EXPECT_NE(privateDir, home);
        EXPECT_TRUE(std::filesystem::exists(privateDir / "gamma.ini"));
        // The module reads its stored table again on a refresh.
        host.Refresh();
        // The refresh finds the table only while the private gamma.ini is in the current
        // directory, so this would fail if the directory had been left early.
        EXPECT_EQ(ReadTable(host.info()), held.table());
    }
    // At the end of the block held is destroyed first and the moved-from chosen after it; between
    // them the process must be back home and the directory removed, once.
    EXPECT_EQ(std::filesystem::current_path(), home);
    EXPECT_FALSE(std::filesystem::exists(privateDir));
}

TEST(TableSource, CurvesFileItCannotUseChangesNothing) {
    ScratchDir user;
    // The length is given because the text starts with a zero byte, at which a plain C string
    // would end. The file stops after one big-endian word, 1, so there is no curve in it.
    user.Write("bad.acv", std::string("\0\1", 2));
    const CurrentDirectory cwd(user.path());
    const std::filesystem::path home = std::filesystem::current_path();
    PluginHost host(GF_MODULE_PATH);
    host.Refresh();
    const LumaTable before = ReadTable(host.info());
    Options options;
    options.curvesFile = "bad.acv";
    options.input = "av.mp4";
    try {
        // A clip run is the use that could change the most: the module's table, the current
        // directory and the input path. A throw must leave all three as they were.
        ChooseTable(host, options, TableUse::kClipRun);
        ADD_FAILURE() << "a broken curves file was used";
    } catch (const HostError& e) {
        // Bad contents in a file have their own exit code, distinct from the usage error.
        EXPECT_EQ(e.code(), kExitData);
    }
    EXPECT_EQ(ReadTable(host.info()), before);
    EXPECT_EQ(std::filesystem::current_path(), home);
    EXPECT_EQ(options.input, "av.mp4");
}

}  // namespace
