/*
 * Checks the ffmpeg command line that is planned for encoding the filtered frames, and the notes
 * and warnings that go with it. The cases build a ClipInfo by hand or from ffprobe's flat text,
 * pass it to PlanEncode with an output name and a pixel format, and search the arguments for runs
 * that must or must not appear. Whether a stream can be copied is an input to the plan, which the
 * two big tables take from RefusedIn by the name of the case. The last test covers CopyTrials,
 * which builds the commands that ask ffmpeg that question.
 */
#include "host/media/clip_encoder.h"

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"

namespace {

using Args = std::vector<std::string>;

// A clip whose H.264 video is stream 0, at an even 25 frames a second, followed by `others` in the
// order given. Their index fields are kept as they are and need not match their places: a lone
// mov_text stream with index 2 sits second in the list, and the plan must still map it as 1:2.
ClipInfo Clip(int width, int height, std::vector<StreamInfo> others) {
    ClipInfo c;
    c.videoIndex = 0;
    c.width = c.storedWidth = width;
    c.height = c.storedHeight = height;
    c.pixFmt = "yuv420p";
    // Both rates are equal here; a test that wants an uneven clip changes one of them.
    c.rate = c.nominalRate = {25, 1};
    c.streams.push_back({0, "video", "h264"});
    for (StreamInfo& s : others) c.streams.push_back(s);
    return c;
}

// Whether `part` appears in `args` as consecutive arguments.
bool Has(const Args& args, const Args& part) {
    // The match has to be unbroken, so an option is tested together with its value: {"-c:a:0",
    // "copy"} is not found where -c:a:0 is followed by aac.
    return std::search(args.begin(), args.end(), part.begin(), part.end()) != args.end();
}

// Matches a part of a line, so a case may quote just the words that matter, such as "padded to
// 66x50".
bool AnyHas(const std::vector<std::string>& lines, const std::string& text) {
    for (const std::string& l : lines)
        if (l.find(text) != std::string::npos) return true;
    return false;
}

// The value after option in args, or "" when it is not there.
std::string After(const std::vector<std::string>& args, const std::string& option) {
    // Stops one short of the end, so an option that comes last, with no value after it, also gives
    // "". Where an option is repeated, the first one counts.
    for (std::size_t i = 0; i + 1 < args.size(); ++i)
        if (args[i] == option) return args[i + 1];
    return "";
}

// One line holding `text`, or none at all for "".
void ExpectLines(const std::vector<std::string>& lines, const std::string& text) {
    // With "" a single unexpected line fails the case; with a text, other lines may stand beside
    // the one that holds it. The front line is read only when the expectation fails, that is when
    // there is one.
    if (text.empty()) {
        EXPECT_TRUE(lines.empty()) << lines.front();
    } else {
        EXPECT_TRUE(AnyHas(lines, text)) << text;
    }
}

// The streams ffmpeg would not copy into the container, as CopyTrials asks
// it, in the cases below that need an answer; every other stream it takes.
std::vector<int> RefusedIn(const std::string& name) {
    // The key is the case's name, letter for letter, and the numbers are stream indexes in the
    // source. A case renamed in its table but not here would lose its refusal and be planned as if
    // each copy were accepted. Subtitles into NUT need no entry, because the plan leaves them out
    // without an answer from ffmpeg.
    static const std::map<std::string, std::vector<int>> refused = {
        {"mp4 encodes PCM to AAC and SubRip to mov_text", {1, 2}},
        {"a second video the container cannot hold is left out", {1}},
        {"into .mp4: ASS becomes mov_text, the font is left out", {2}},
        {"mov_text into Matroska becomes SubRip", {1}},
        {"picture subtitles into .mp4 are left out, and why", {1}},
        {"what Matroska refuses is encoded losslessly", {1}},
    };
    // A name that is not listed is the usual case and means that nothing is refused.
    const auto it = refused.find(name);
    return it == refused.end() ? std::vector<int>{} : it->second;
}

// Each output extension and encoder choice, with the streams a source
// brings: the arguments that must appear, those that must not, and what
// the user is told.
TEST(PlanEncode, ContainersStreamsAndEncoderOptions) {
    // The audio streams share index 1 and the subtitles index 2, so that a case can take one of
    // each without a clash.
    const StreamInfo aac{1, "audio", "aac"}, pcm{1, "audio", "pcm_s16le"},
        srt{2, "subtitle", "subrip"}, movText{2, "subtitle", "mov_text"};
    // PCM into .mkv appears twice with the same clip, once copied and once encoded to flac: only
    // the answer from RefusedIn differs. "o.MP4" checks that the case of the extension does not
    // matter. In the padded case 65x49 grows to 66x50, while the 4:2:0 chroma planes are 33x25 for
    // either size, since odd sizes round up; so only p0 passes through pad and p1 and p2 go
    // straight to mergeplanes.
    const struct {
        const char* name;
        std::string output;
        ClipInfo clip;
        Args encoder;
        std::vector<Args> present, absent;
        const char* note;     // "" none expected
        const char* warning;  // "" none expected
    } cases[] = {
        {"mp4 copies AAC and takes H.264",
         "o.mp4",
         Clip(64, 48, {aac}),
         {},
         {{"-map", "0:v:0"},
          {"-map", "1:1"},
          {"-c:a:0", "copy"},
          {"-c:v", "libx264"},
          {"-f", "mp4"}},
         {},
         "",
         ""},
        {"mp4 encodes PCM to AAC and SubRip to mov_text",
         "o.MP4",
         Clip(64, 48, {pcm, srt}),
         {},
         {{"-c:a:0", "aac"}, {"-map", "1:2"}, {"-c:s:0", "mov_text"}},
         {},
         "encoded to aac",
         ""},
        {"mov keeps mov_text",
         "o.mov",
         Clip(64, 48, {movText}),
         {},
         {{"-map", "1:2"}, {"-c:s:0", "copy"}, {"-f", "mov"}},
         {},
         "",
         ""},
        {"mkv copies every audio codec and SubRip",
         "o.mkv",
         Clip(64, 48, {pcm, srt}),
         {},
         {{"-c:a:0", "copy"}, {"-c:s:0", "copy"}, {"-f", "matroska"}},
         {},
         "",
         ""},
        {"what Matroska refuses is encoded losslessly",
         "o.mkv",
         Clip(64, 48, {pcm}),
         {},
         {{"-map", "1:1"}, {"-c:a:0", "flac"}},
         {},
         "audio stream 1 (pcm_s16le) cannot go into .mkv as it is: encoded to flac",
         ""},
        {"nut copies audio and holds no subtitles",
         "o.nut",
         Clip(64, 48, {aac, srt}),
         {},
         {{"-c:a:0", "copy"}},
         {{"-map", "1:2"}},
         "",
         "subtitle stream 2 (subrip) cannot go into .nut: left out"},
        {"nut takes FFV1",
         "o.nut",
         Clip(64, 48, {}),
         {},
         {{"-c:v", "ffv1"}, {"-f", "nut"}},
         {{"-c:v", "libx264"}},
         "",
         ""},
        {"encoder options replace the default ones, and any extension goes",
         "o.avi",
         Clip(64, 48, {aac}),
         {"-c:v", "mpeg4"},
         {{"-c:v", "mpeg4"}, {"-c:a:0", "copy"}},
         {{"-c:v", "libx264"}, {"-f", "mp4"}},
         "",
         ""},
        {"an odd size into H.264 is padded, the luma plane alone in 4:2:0",
         "o.mp4",
         Clip(65, 49, {}),
         {},
         {{"-filter_complex",
           "[0:v:0]extractplanes=y+u+v[p0][p1][p2];"
           "[p0]pad=66:50,fillborders=right=1:bottom=1:mode=smear[q0];"
           "[q0][p1][p2]mergeplanes=0x001020:yuv420p[v]"},
          {"-map", "[v]"}},
         {{"-map", "0:v:0"}},
         "padded to 66x50",
         ""},
        {"an odd size into FFV1 is not",
         "o.nut",
         Clip(65, 49, {}),
         {},
         {{"-map", "0:v:0"}},
         {{"-filter_complex"}},
         "",
         ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The target's own extension, .part, names no container, so the muxer has to come from
        // `output` and be stated with -f, as the cases check.
        const EncodePlan plan = PlanEncode(c.clip, {.input = "in.mkv",
                                                    .output = c.output,
                                                    .target = "o.part",
                                                    .pixFmt = "yuv420p",
                                                    .videoOptions = c.encoder,
                                                    .copyRefused = RefusedIn(c.name)});
        // An expected run must hold at least one argument, since its first one labels a failure.
        for (const Args& p : c.present) EXPECT_TRUE(Has(plan.args, p)) << p.front();
        for (const Args& p : c.absent) EXPECT_FALSE(Has(plan.args, p)) << p.front();
        // The source's video is read beside the output, copied to nothing.
        EXPECT_TRUE(
            Has(plan.args, {"file:o.part", "-map", "1:0", "-c", "copy", "-f", "null", "-"}));
        // The null output is the last thing on the line; an option after it would belong to no
        // output.
        EXPECT_EQ(plan.args.back(), "-");
        // Input 0 is the pipe, which brings frames alone, so tags and chapters are taken from
        // input 1, the source file.
        EXPECT_TRUE(Has(plan.args, {"-map_metadata", "1", "-map_chapters", "1"}));
        ExpectLines(plan.notes, c.note);
        ExpectLines(plan.warnings, c.warning);
    }
}

// The pipe carries no colour tags: the encoder's command line gives them
// back from the probe, and the pixel shape with them.
TEST(PlanEncode, ColourAndShapeFromTheProbe) {
    ClipInfo c = Clip(64, 48, {});
    c.colorRange = "tv";
    c.colorPrimaries = "bt709";
    // Pixels of 8:9 on 64x48 make a picture of 64*8 by 48*9, which is the 512:432 expected below,
    // not reduced.
    c.pixelAspect = {8, 9};
    const EncodePlan plan = PlanEncode(
        c, {.input = "in.mp4", .output = "o.mkv", .target = "o.part", .pixFmt = "yuv420p"});
    EXPECT_TRUE(Has(plan.args, {"-color_range:v:0", "tv"}));
    EXPECT_TRUE(Has(plan.args, {"-color_primaries:v:0", "bt709"}));
    // The probe left the colour space empty, and an unknown value must give no option at all, not
    // an option with an empty value.
    EXPECT_FALSE(Has(plan.args, {"-colorspace:v:0"}));
    EXPECT_TRUE(Has(plan.args, {"-aspect:v:0", "512:432"}));
}

// Frames decoded as full range, or converted from RGB, say so whatever the
// probe said; NUT, which records no range, gets a note.
TEST(PlanEncode, TheFramesOwnRangeAndMatrix) {
    // `full` and `matrix` describe the decoded frames and win over the probe. In the second row
    // the probe gives no range, yet full frames are tagged pc; in the third the probe's gbr gives
    // way to bt470bg, the matrix the conversion used. With an empty matrix the probe's own space
    // stands, as bt709 does in the fourth. The two NUT rows show that the note goes with full
    // range only, and that the range option is passed in either case.
    const struct {
        const char *output, *probedRange, *probedSpace;
        bool full;
        const char *matrix, *wantRange, *wantSpace;
        bool noted;
    } cases[] = {
        {"o.mkv", "pc", "", true, "", "pc", "", false},
        {"o.mp4", "", "", true, "", "pc", "", false},
        {"o.mkv", "pc", "gbr", true, "bt470bg", "pc", "bt470bg", false},
        {"o.mkv", "tv", "bt709", false, "", "tv", "bt709", false},
        {"o.nut", "pc", "", true, "", "pc", "", true},
        {"o.nut", "tv", "", false, "", "tv", "", false},
    };
    for (const auto& c : cases) {
        ClipInfo clip = Clip(64, 48, {});
        clip.colorRange = c.probedRange;
        clip.colorSpace = c.probedSpace;
        const EncodePlan plan = PlanEncode(clip, {.input = "i",
                                                  .output = c.output,
                                                  .target = "t",
                                                  .pixFmt = "yuv444p",
                                                  .fullRange = c.full,
                                                  .matrix = c.matrix});
        // Names the row in a failure message, as these cases have no name of their own.
        const std::string at = std::string(c.output) + " " + c.probedRange + " " + c.matrix;
        EXPECT_EQ(After(plan.args, "-color_range:v:0"), c.wantRange) << at;
        EXPECT_EQ(After(plan.args, "-colorspace:v:0"), c.wantSpace) << at;
        EXPECT_EQ(AnyHas(plan.notes, "NUT records no colour range"), c.noted) << at;
        // Only the output is tagged: a tagged pipe would be squeezed on its way to yuv420p.
        EXPECT_TRUE(Has(plan.args, {"-y", "-f", "nut", "-i", "pipe:0"})) << at;
    }
}

// The encoder's ffmpeg would start the pipe at zero: it is put back where
// the decoder put its first frame. The decoder reads the source's streams
// that go out beside the video, so that both set the clock on them.
TEST(PlanEncode, ThePipeStartsWhereTheDecoderPutIt) {
    // Stream 2 is data, which is not copied, so it must be missing from `beside` too.
    const EncodePlan plan = PlanEncode(
        Clip(64, 48, {{1, "audio", "aac"}, {2, "data", "bin_data"}, {3, "audio", "mp3"}}),
        {.input = "i", .output = "o.mkv", .target = "t", .pixFmt = "yuv420p"});
    EXPECT_FALSE(Has(plan.args, {"-copyts"}));
    EXPECT_FALSE(Has(plan.args, {"-itsoffset"}));
    // These are specifiers for the decoder, where the source is input 0. The encoder reads the
    // pipe first and so maps the same streams as 1:1 and 1:3.
    EXPECT_EQ(plan.beside, (Args{"0:1", "0:3"}));
    // ffmpeg applies -itsoffset to the next input on the line, so it must stand ahead of the
    // pipe's -i. Placed after it, it would shift the source's streams instead. The time is written
    // in seconds with six decimals.
    EXPECT_TRUE(Has(WithPipeStart(plan.args, 0.769),
                    {"-y", "-itsoffset", "0.769000", "-f", "nut", "-i", "pipe:0"}));
    // A start before zero keeps its sign.
    EXPECT_TRUE(Has(WithPipeStart(plan.args, -0.5), {"-itsoffset", "-0.500000", "-f", "nut"}));
    // A start of zero needs no shift, and the arguments come back unchanged.
    EXPECT_EQ(WithPipeStart(plan.args, 0), plan.args);
    // With no stream but the video there is nothing for the decoder to read beside it.
    EXPECT_TRUE(PlanEncode(Clip(64, 48, {}),
                           {.input = "i", .output = "o.mkv", .target = "t", .pixFmt = "yuv420p"})
                    .beside.empty());
}

// In 4:2:2 an odd height pads the chroma planes' rows too.
TEST(PlanEncode, PaddingIn422PadsEveryPlaneThatGrows) {
    // In 4:2:2 the chroma planes have half the width but the full height. A 65x49 picture has
    // chroma of 33x49, and the padded 66x50 needs 33x50: the width already fits, so right=0, and
    // one row is added, so bottom=1. The luma plane grows by one both ways.
    const EncodePlan plan = PlanEncode(
        Clip(65, 49, {}), {.input = "i", .output = "o.mp4", .target = "t", .pixFmt = "yuv422p"});
    EXPECT_EQ(After(plan.args, "-filter_complex"),
              "[0:v:0]extractplanes=y+u+v[p0][p1][p2];"
              "[p0]pad=66:50,fillborders=right=1:bottom=1:mode=smear[q0];"
              "[p1]pad=33:50,fillborders=right=0:bottom=1:mode=smear[q1];"
              "[p2]pad=33:50,fillborders=right=0:bottom=1:mode=smear[q2];"
              "[q0][q1][q2]mergeplanes=0x001020:yuv422p[v]");
}

// The frames keep the times the pipe brings, whatever rate the probe
// states, uneven or none: no rate is given, and no note made of one.
TEST(PlanEncode, TimesFromThePipe) {
    ClipInfo none = Clip(64, 48, {});
    // No rate at all, as for a source whose probe states none.
    none.rate = none.nominalRate = {};
    ClipInfo uneven = Clip(64, 48, {});
    // The nominal rate stays at 25/1 from Clip, so the two rates disagree and the clip counts as
    // uneven.
    uneven.rate = {24, 1};
    MediaFeatures older;
    // Stands for an ffmpeg without -fps_mode, which must be given -vsync instead.
    older.fpsMode = false;
    for (const ClipInfo& clip : {none, uneven}) {
        const EncodePlan plan =
            PlanEncode(clip, {.input = "i", .output = "o.mkv", .target = "t", .pixFmt = "yuv420p"});
        // The pipe's options are checked as one unbroken run up to the source's -i, so a rate
        // slipped in between would fail here as well.
        EXPECT_TRUE(Has(plan.args, {"-y", "-f", "nut", "-i", "pipe:0", "-i", "file:i"}));
        // Passthrough keeps each frame at its own time, neither repeated nor dropped, and a time
        // base of -1 asks the encoder to use the input's, so that the times are not rounded to a
        // frame rate.
        EXPECT_TRUE(Has(plan.args, {"-fps_mode", "passthrough", "-enc_time_base:v", "-1"}));
        EXPECT_FALSE(Has(plan.args, {"-framerate"}));
        EXPECT_TRUE(plan.notes.empty());
        // The same clip for the older program: only the name of the option changes, and in
        // Matroska the time base is still passed.
        EXPECT_TRUE(Has(PlanEncode(clip, {.input = "i",
                                          .output = "o.mkv",
                                          .target = "t",
                                          .pixFmt = "yuv420p",
                                          .features = older})
                            .args,
                        {"-vsync", "passthrough", "-enc_time_base:v", "-1"}));
    }
    // Before 5.1, MP4's last frame would fall out of its edit list.
    const Args mp4 = PlanEncode(uneven, {.input = "i",
                                         .output = "o.mp4",
                                         .target = "t",
                                         .pixFmt = "yuv420p",
                                         .features = older})
                         .args;
    // The frames still pass through at their own times; it is only the time base that is withheld
    // for MP4 on an older ffmpeg.
    EXPECT_TRUE(Has(mp4, {"-vsync", "passthrough"}));
    EXPECT_FALSE(Has(mp4, {"-enc_time_base:v"}));
}

// With no encoder options, the extension has to supply the encoder. The same .avi is accepted
// above, where -c:v mpeg4 is given. In "dir.d/o" the dot belongs to the folder, so the name has no
// extension, just like "o".
TEST(PlanEncode, AnExtensionWithoutAnEncoderIsAUsageError) {
    for (const char* output : {"o.avi", "dir.d/o", "o"}) {
        try {
            PlanEncode(Clip(64, 48, {}),
                       {.input = "i", .output = output, .target = "t", .pixFmt = "yuv420p"});
            // Reached only if the plan was made without an error. It records the failure and
            // throws nothing, so the handler below does not see it.
            ADD_FAILURE() << output;
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitUsage);
        }
    }
}

// What ffprobe says goes to ffmpeg's colour options as they spell it, on
// 4.1 as on 7.x: BT.470 transfers are gamma22/gamma28 there, GBR is rgb,
// and the names 4.1 lacks go as numbers.
TEST(PlanEncode, ColourNamesAsTheOptionsSpellThem) {
    // The first four fields are ffprobe's words and the last four the values the options must
    // carry, with "" for an option that must be absent. So ictcp goes out as 14 and ebu3213 as
    // jedec-p22, while "reserved" names nothing usable and is dropped rather than passed on.
    const struct {
        const char *range, *space, *transfer, *primaries;
        const char *wantRange, *wantSpace, *wantTransfer, *wantPrimaries;
    } cases[] = {
        {"tv", "bt709", "bt709", "bt709", "tv", "bt709", "bt709", "bt709"},
        {"tv", "bt470bg", "bt470bg", "bt470bg", "tv", "bt470bg", "gamma28", "bt470bg"},
        {"pc", "gbr", "bt470m", "bt470m", "pc", "rgb", "gamma22", "bt470m"},
        {"", "ictcp", "smpte2084", "ebu3213", "", "14", "smpte2084", "jedec-p22"},
        {"", "chroma-derived-nc", "arib-std-b67", "bt2020", "", "12", "arib-std-b67", "bt2020"},
        {"", "chroma-derived-c", "reserved", "reserved", "", "13", "", ""},
    };
    for (const auto& c : cases) {
        // Built without Clip and with no streams listed, because the colour options come from the
        // clip's own fields.
        ClipInfo clip;
        clip.width = 4;
        clip.height = 2;
        clip.rate = {25, 1};
        clip.colorRange = c.range;
        clip.colorSpace = c.space;
        clip.colorTransfer = c.transfer;
        clip.colorPrimaries = c.primaries;
        const EncodePlan plan = PlanEncode(
            clip,
            {.input = "in.mkv", .output = "out.mkv", .target = "out.tmp.mkv", .pixFmt = "yuv420p"});
        // After gives "" for a missing option, so one comparison covers both the expected value
        // and the expected absence.
        EXPECT_EQ(After(plan.args, "-color_range:v:0"), c.wantRange) << c.space;
        EXPECT_EQ(After(plan.args, "-colorspace:v:0"), c.wantSpace) << c.space;
        EXPECT_EQ(After(plan.args, "-color_trc:v:0"), c.wantTransfer) << c.space;
        EXPECT_EQ(After(plan.args, "-color_primaries:v:0"), c.wantPrimaries) << c.space;
    }
}

// What ffprobe says of a clip's streams, the output's extension and the
// encoder options: the arguments that must appear, those that must not,
// and the note and warning the user gets. Stream 0 is the filtered video
// unless the text says otherwise.
TEST(PlanEncode, EveryStreamKeptOrAWarning) {
    // The clips here start as ffprobe's flat text and go through ParseProbe, so the cases also
    // depend on how the fields are read. A field for stream 0, such as its timecode or field
    // order, is simply appended to this text.
    const std::string video =
        "streams.stream.0.index=0\nstreams.stream.0.codec_type=\"video\"\n"
        "streams.stream.0.codec_name=\"h264\"\nstreams.stream.0.width=64\n"
        "streams.stream.0.height=48\n";
    // Stream n of a type and codec, with more fields ("tags.timecode=...").
    auto stream = [](int n, const char* type, const char* codec,
                     std::vector<std::string> more = {}) {
        // stream(1, "audio", "aac") gives three lines that start with "streams.stream.1.". The
        // strings in `more` get the same prefix but no quotes, so a text value has to bring its
        // own, as tags.filename does, while numbers go bare.
        const std::string at = "streams.stream." + std::to_string(n) + ".";
        std::string s = at + "index=" + std::to_string(n) + "\n" + at + "codec_type=\"" + type +
                        "\"\n" + at + "codec_name=\"" + codec + "\"\n";
        for (const std::string& m : more) s += at + m + "\n";
        return s;
    };
    // It is the attached_pic flag that makes this cover art; without it stream 2 would be a second
    // video and be treated with a warning.
    const std::string cover =
        stream(2, "video", "mjpeg", {"width=32", "height=32", "disposition.attached_pic=1"});
    const std::string aac = stream(1, "audio", "aac");
    // The sound is already part of this text, so a case that adds it to `video` gets streams 0 to
    // 3 without a gap and must not add aac again.
    const std::string fonts = aac + stream(2, "subtitle", "ass") +
                              stream(3, "attachment", "ttf", {"tags.filename=\"font.ttf\""});
    // A data stream, which would be left out like other data, but its timecode tag is carried over
    // to the filtered video.
    const std::string timecodeTrack =
        stream(1, "data", "unknown", {"tags.timecode=\"01:02:03:04\""});
    // Numbers after v: count the output's video streams, not the source's. The filtered video is
    // written first and is v:0, so the cover art ahead of it, stream 0 in the source, becomes
    // -c:v:1. The sound between video and cover does not count either: stream 2 is again v:1. A
    // timecode or field order that the container cannot state must end in a note or a warning, not
    // vanish silently.
    const struct {
        const char* name;
        std::string flat;
        const char* output;
        Args encoder;
        std::vector<Args> present, absent;
        const char* note;
        const char* warning;
    } cases[] = {
        {"a second video is copied as it is, with a warning",
         video + stream(1, "video", "h264", {"width=32", "height=24"}),
         "o.mkv",
         {},
         {{"-map", "0:v:0", "-map", "1:1"}, {"-c:v:1", "copy"}},
         {},
         "",
         "video stream 1 (h264) is copied as it is: only stream 0 is filtered"},
        {"a second video the container cannot hold is left out",
         video + stream(1, "video", "ffv1", {"width=32", "height=24"}),
         "o.mp4",
         {},
         {},
         {{"-map", "1:1"}, {"-c:v:1"}},
         "",
         "video stream 1 (ffv1) cannot go into .mp4 as it is: left out (only stream 0 is "
         "filtered)"},
        {"cover art into .mp4 is copied, and counts among the video streams",
         video + aac + cover,
         "o.mp4",
         {},
         {{"-map", "1:1", "-map", "1:2"}, {"-c:a:0", "copy"}, {"-c:v:1", "copy"}},
         {},
         "",
         ""},
        {"cover art ahead of the video",
         stream(0, "video", "png", {"width=32", "height=32", "disposition.attached_pic=1"}) +
             stream(1, "video", "h264", {"width=64", "height=48"}),
         "o.mp4",
         {},
         {{"-map", "1:0"}, {"-c:v:1", "copy"}},
         {{"-map", "1:1"}},
         "",
         ""},
        {"cover art into .mov is left out",
         video + aac + cover,
         "o.mov",
         {},
         {{"-map", "1:1"}},
         {{"-map", "1:2"}, {"-c:v:1"}},
         "",
         "cover art (stream 2, mjpeg) is left out: ffmpeg writes cover art only into .mp4"},
        {"a timecode track becomes the filtered video's timecode",
         video + timecodeTrack,
         "o.mov",
         {},
         {{"-metadata:s:v:0", "timecode=01:02:03:04"}},
         {{"-map", "1:1"}},
         "",
         ""},
        {"the video's own timecode, into Matroska as a tag",
         video + "streams.stream.0.tags.timecode=\"10:00:00;12\"\n",
         "o.mkv",
         {},
         {{"-metadata:s:v:0", "timecode=10:00:00;12"}},
         {},
         "the timecode 10:00:00;12 is kept as a tag: .mkv has no timecode track",
         ""},
        {"a timecode ffmpeg cannot parse is left out",
         video + stream(1, "data", "unknown", {"tags.timecode=\"1:2:3\""}),
         "o.mov",
         {},
         {},
         {{"-metadata:s:v:0"}},
         "",
         "the timecode \"1:2:3\" is not one ffmpeg can write: left out"},
        {"other data streams are left out",
         video + stream(1, "data", "bin_data"),
         "o.mkv",
         {},
         {},
         {{"-map", "1:1"}},
         "",
         "data stream 1 (bin_data) is left out: gammahost copies no data streams"},
        {"a font attachment goes into Matroska with its subtitles",
         video + fonts,
         "o.mkv",
         {},
         {{"-map", "1:1", "-map", "1:2", "-map", "1:3"}, {"-c:s:0", "copy"}},
         {},
         "",
         ""},
        {"into .mp4: ASS becomes mov_text, the font is left out",
         video + fonts,
         "o.mp4",
         {},
         {{"-map", "1:2"}, {"-c:s:0", "mov_text"}},
         {{"-map", "1:3"}},
         "subtitle stream 2 (ass) becomes mov_text in .mp4",
         "attachment 3 (font.ttf) cannot go into .mp4: left out"},
        {"mov_text into Matroska becomes SubRip",
         video + stream(1, "subtitle", "mov_text"),
         "o.mkv",
         {},
         {{"-c:s:0", "srt"}},
         {},
         "subtitle stream 1 (mov_text) becomes srt in .mkv",
         ""},
        {"picture subtitles into .mp4 are left out, and why",
         video + stream(1, "subtitle", "dvd_subtitle"),
         "o.mp4",
         {},
         {},
         {{"-map", "1:1"}},
         "",
         "subtitle stream 1 (dvd_subtitle) cannot go into .mp4: left out (.mp4 holds text "
         "subtitles, not pictures)"},
        {"interlaced into H.264: the pipe's frames marked, the encoder told",
         video + "streams.stream.0.field_order=\"tt\"\n",
         "o.mp4",
         {},
         {{"-y", "-field_order", "tt", "-f", "nut", "-i", "pipe:0"},
          {"-field_order:v:0", "tt"},
          {"-flags:v:0", "+ildct+ilme"}},
         {},
         "",
         ""},
        {"interlaced into FFV1: no H.264 flags",
         video + "streams.stream.0.field_order=\"bb\"\n",
         "o.mkv",
         {"-c:v", "ffv1"},
         {{"-field_order", "bb"}, {"-field_order:v:0", "bb"}},
         {{"-flags:v:0"}},
         "",
         ""},
        {"progressive and unknown orders say nothing",
         video + "streams.stream.0.field_order=\"progressive\"\n",
         "o.mp4",
         {},
         {},
         {{"-field_order"}, {"-field_order:v:0"}},
         "",
         ""},
        {"NUT cannot state a field order",
         video + "streams.stream.0.field_order=\"tb\"\n",
         "o.nut",
         {},
         {},
         {{"-field_order"}, {"-field_order:v:0"}},
         "",
         "the field order (tb) is left out: .nut cannot state it"},
        {"VP9 alpha is not decoded",
         stream(0, "video", "vp9", {"width=64", "height=48", "tags.alpha_mode=\"1\""}),
         "o.mkv",
         {},
         {},
         {},
         "",
         "video stream 0 (vp9) has an alpha channel, which ffmpeg's own decoder does not read: the "
         "output has none"},
        {"a container gammahost does not know: further video copied, attachments left out",
         video + stream(1, "video", "h264", {"width=32", "height=24"}) +
             stream(2, "attachment", "ttf"),
         "o.avi",
         {"-c:v", "mpeg4"},
         {{"-map", "1:1"}, {"-c:v:1", "copy"}},
         {{"-map", "1:2"}},
         "",
         "attachment 2 (ttf) cannot go into .avi: left out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EncodePlan plan =
            PlanEncode(ParseProbe(c.flat, "in"), {.input = "in",
                                                  .output = c.output,
                                                  .target = "o.part",
                                                  .pixFmt = "yuv420p",
                                                  .videoOptions = c.encoder,
                                                  .copyRefused = RefusedIn(c.name)});
        // The output's own options; the source's video copied to nothing comes after.
        const Args output(plan.args.begin(),
                          std::find(plan.args.begin(), plan.args.end(), "file:o.part"));
        // Only the part before the output file is searched. With cover art ahead, the filtered
        // video is stream 1 and -map 1:1 must not be among the output's options, yet the part that
        // reads the source's video to nothing names that stream as well.
        for (const Args& p : c.present) EXPECT_TRUE(Has(output, p)) << p.front();
        for (const Args& p : c.absent) EXPECT_FALSE(Has(output, p)) << p.front();
        ExpectLines(plan.notes, c.note);
        ExpectLines(plan.warnings, c.warning);
    }
}

// A copy stays a copy whatever codec the encoder options name, and the
// field order and H.264 flags come before them, so that they can change
// them.
TEST(PlanEncode, StreamOptionsAroundTheEncoderOptions) {
    // The second video is the stream to be copied, under encoder options that name libx264 for all
    // video.
    ClipInfo clip = Clip(64, 48, {{1, "video", "h264"}});
    // An interlaced order makes the plan add the field order and the H.264 flags whose places are
    // checked.
    clip.streams[0].fieldOrder = "tt";
    const Args a = PlanEncode(clip, {.input = "i",
                                     .output = "o.mkv",
                                     .target = "t",
                                     .pixFmt = "yuv420p",
                                     .videoOptions = {"-c:v", "libx264", "-flags", "+cgop"}})
                       .args;
    // The place of the first exact match, or the length of the list when there is none, so a
    // missing argument on the left of a comparison fails it.
    const auto at = [&](const std::string& arg) {
        return std::find(a.begin(), a.end(), arg) - a.begin();
    };
    // ffmpeg lets the last matching option win, and -c:v matches stream v:1 too. The copy has to
    // come later, or the second video would be encoded.
    EXPECT_LT(at("-c:v"), at("-c:v:1"));
    // Here the user's option comes later, so that it has the last word over the flags the plan
    // sets.
    EXPECT_LT(at("-flags:v:0"), at("-flags"));
    // The user's options begin with -c:v, so this puts the field order ahead of all of them.
    EXPECT_LT(at("-field_order:v:0"), at("-c:v"));
}

}  // namespace

// One trial a stream that would be copied, as the run copies it, into the
// container by its muxer's name; none for cover art, attachments, data,
// the filtered video, nor an extension gammahost does not know.
TEST(CopyTrials, OneAStreamCopiedWithTheRunsFlags) {
    ClipInfo clip = Clip(64, 48,
                         {{1, "audio", "pcm_mulaw"},
                          {2, "subtitle", "subrip"},
                          {3, "video", "png"},
                          {4, "attachment", "ttf"},
                          {5, "data", "x"},
                          {6, "video", "h264"}});
    // Clip puts the video first, so here the place in the list equals the index and this marks the
    // png stream as cover art.
    clip.streams[3].attachedPic = true;
    // The extension is in capitals and behind a folder, and must still be recognised as .mov.
    const std::vector<CopyTrial> mov = CopyTrials(clip, "in.mov", "dir/Out.MOV", "tmp");
    // Of the seven streams, the filtered video, the cover art, the attachment and the data get no
    // trial. That leaves 1, 2 and 6, in the source's order.
    ASSERT_EQ(mov.size(), 3u);
    EXPECT_EQ(mov[0].index, 1);
    EXPECT_EQ(mov[1].index, 2);
    EXPECT_EQ(mov[2].index, 6);
    const Args& a = mov[0].args;
    EXPECT_FALSE(Has(a, {"-copyts"})) << "on ffmpeg's clock, as the run";
    // A trial reads nothing but the source, which is therefore input 0 here and not input 1 as in
    // the run.
    EXPECT_TRUE(Has(a, {"-i", "file:in.mov", "-map", "0:1"}));
    EXPECT_TRUE(Has(a, {"-c", "copy"}));
    // The file is named after the stream's index, which keeps the trials in one folder apart.
    EXPECT_TRUE(Has(a, {"-f", "mov", "file:tmp/1.mov"}));
    EXPECT_FALSE(Has(a, {"-strict"}));
    // The subtitle is known not to fit, so there is no need to ask: streams 1 and 6 remain.
    EXPECT_EQ(CopyTrials(clip, "in.mov", "o.nut", "tmp").size(), 2u) << "no subtitles into NUT";
    EXPECT_TRUE(CopyTrials(clip, "in.mov", "o.avi", "tmp").empty());
}
