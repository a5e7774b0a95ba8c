/*
 * Checks how ffprobe's flat key=value text becomes a ClipInfo and how later answers refine it.
 * ParseProbe reads the streams, size, rotation, rates and length; UseFirstFrameFields then
 * corrects the field order from the first frame, and UseCountedFrames corrects the frame count and
 * rate from a number such as CountedPackets reads. All the text is literal, so no ffprobe runs.
 * Where a value is unknown, the tests expect -1 for a number and an empty string for text.
 */
#include "host/media/probe.h"

#include <string>

#include <gtest/gtest.h>

#include "host/system/host_error.h"

namespace {

// One clip that needs several conversions at once: a quarter turn, pixels that are not square, an
// unknown colour space and a second stream whose rates are 0/0 and must not disturb the video's.
// Text values are in quotes and numbers are not, so the parser has to take both.
const char kPhoneClip[] =
    "streams.stream.0.index=0\n"
    "streams.stream.0.codec_name=\"h264\"\n"
    "streams.stream.0.codec_type=\"video\"\n"
    "streams.stream.0.width=64\n"
    "streams.stream.0.height=48\n"
    "streams.stream.0.pix_fmt=\"yuv420p\"\n"
    "streams.stream.0.sample_aspect_ratio=\"8:9\"\n"
    "streams.stream.0.color_range=\"tv\"\n"
    "streams.stream.0.color_space=\"unknown\"\n"
    "streams.stream.0.r_frame_rate=\"25/1\"\n"
    "streams.stream.0.avg_frame_rate=\"25/1\"\n"
    "streams.stream.0.duration=\"1.000000\"\n"
    "streams.stream.0.nb_frames=\"25\"\n"
    "streams.stream.0.disposition.attached_pic=0\n"
    "streams.stream.0.side_data_list.side_data.0.rotation=-90\n"
    "streams.stream.1.index=1\n"
    "streams.stream.1.codec_name=\"aac\"\n"
    "streams.stream.1.codec_type=\"audio\"\n"
    "streams.stream.1.r_frame_rate=\"0/0\"\n"
    "streams.stream.1.avg_frame_rate=\"0/0\"\n"
    "format.duration=\"1.000000\"\n";

TEST(ParseProbe, SizeRotationRateAndStreams) {
    const ClipInfo c = ParseProbe(kPhoneClip, "phone.mp4");
    EXPECT_EQ(c.videoIndex, 0);
    EXPECT_EQ(c.storedWidth, 64);
    EXPECT_EQ(c.storedHeight, 48);
    // Rotations are brought into 0 to 270: -90 + 360 = 270. At a quarter turn the width and height
    // change places, and the pixel aspect 8:9 becomes 9/8 for the same reason, while the stored
    // size stays 64x48.
    EXPECT_EQ(c.rotation, 270);
    EXPECT_EQ(c.width, 48);  // decoded upright
    EXPECT_EQ(c.height, 64);
    EXPECT_EQ(c.pixFmt, "yuv420p");
    EXPECT_EQ(c.rate.text(), "25/1");
    // The rate counts as constant because the average and the nominal rate are both 25/1.
    EXPECT_FALSE(c.variableRate());
    EXPECT_EQ(c.frames, 25);
    EXPECT_EQ(c.pixelAspect.text(), "9/8");  // turned with the frame
    EXPECT_EQ(c.colorRange, "tv");
    EXPECT_EQ(c.colorSpace, "");  // "unknown" is not passed on
    ASSERT_EQ(c.streams.size(), 2u);
    EXPECT_EQ(c.streams[1].type, "audio");
    EXPECT_EQ(c.streams[1].codec, "aac");
}

// A camera's data tracks: named by their tag where ffprobe knows no codec,
// but never by a zero tag.
TEST(ParseProbe, AStreamWithNoCodecNameIsNamedByItsTag) {
    const ClipInfo c = ParseProbe(
        "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
        "streams.stream.0.height=4\nstreams.stream.0.codec_name=\"h264\"\n"
        "streams.stream.0.codec_tag_string=\"avc1\"\n"
        "streams.stream.1.codec_type=\"data\"\nstreams.stream.1.codec_tag_string=\"fdsc\"\n"
        "streams.stream.2.codec_type=\"data\"\nstreams.stream.2.codec_name=\"bin_data\"\n"
        "streams.stream.2.codec_tag_string=\"gpmd\"\n"
        "streams.stream.3.codec_type=\"data\"\n"
        "streams.stream.3.codec_tag_string=\"[0][0][0][0]\"\n",
        "camera.mp4");
    // A codec name wins over the tag: stream 0 is h264 and not avc1, stream 2 is bin_data and not
    // gpmd. Only stream 1, which has a tag and no name, takes its tag.
    ASSERT_EQ(c.streams.size(), 4u);
    EXPECT_EQ(c.streams[0].codec, "h264");
    EXPECT_EQ(c.streams[1].codec, "fdsc");
    EXPECT_EQ(c.streams[2].codec, "bin_data");
    EXPECT_EQ(c.streams[3].codec, "");
}

// The video's own span, not the container's, which spans the sound too.
TEST(ParseProbe, TheVideosLength) {
    // Every case starts with this stream, which states no frame count and no average rate, so the
    // frames have to be worked out from the length and the 25/1 given as r_frame_rate.
    const std::string video =
        "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
        "streams.stream.0.height=4\nstreams.stream.0.r_frame_rate=\"25/1\"\n";
    const struct {
        const char* name;
        std::string flat;
        // The start is the video's start less the file's: 1.000 - 0.989 = 0.011, or 0 where the
        // file states none. A stream's own duration is taken as it is, but the DURATION tag marks
        // an end, so a tag of 2 s on a video starting at 1 s leaves 1 s.
        double duration, start;
        // The length times 25, rounded: 62.5 s gives 1562.5 and so 1563. An unknown length of -1
        // gives -1 frames, not a negative product.
        long long frames;
    } cases[] = {
        {"the stream's duration",
         video + "streams.stream.0.duration=\"2.000000\"\nformat.duration=\"4.0\"\n", 2, 0, 50},
        {"Matroska's DURATION tag",
         video +
             "streams.stream.0.tags.DURATION=\"00:01:02.500000000\"\nformat.duration=\"70.0\"\n",
         62.5, 0, 1563},
        {"the container's, when nothing else", video + "format.duration=\"4.0\"\n", 4, 0, 100},
        {"a tag that is no clock time", video + "streams.stream.0.tags.DURATION=\"soon\"\n", -1, 0,
         -1},
        {"a tag of more hours than a number holds",
         video + "streams.stream.0.tags.DURATION=\"99999999999999999999:00:00.0\"\n", -1, 0, -1},
        {"a video that starts after its sound",
         video + "streams.stream.0.duration=\"2.0\"\nstreams.stream.0.start_time=\"1.000000\"\n"
                 "format.start_time=\"0.989000\"\n",
         2, 0.011, 50},
        {"Matroska's tag is where the video ends",
         video + "streams.stream.0.tags.DURATION=\"00:00:02.000000000\"\nstreams.stream.0.start_"
                 "time=\"1.0\"\n"
                 "format.start_time=\"0.989\"\nformat.duration=\"2.011\"\n",
         1, 0.011, 25},
        {"no file start: none known", video + "streams.stream.0.start_time=\"1.000000\"\n", -1, 0,
         -1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const ClipInfo clip = ParseProbe(c.flat, "x.mkv");
        EXPECT_DOUBLE_EQ(clip.duration, c.duration);
        // Compared with a tolerance because 1.000 - 0.989 is not exact in binary floating point.
        EXPECT_NEAR(clip.start, c.start, 1e-9);
        EXPECT_EQ(clip.frames, c.frames);
    }
}

TEST(ParseProbe, Variants) {
    const struct {
        const char* name;
        // A whole answer from ffprobe. In the older ffprobe's row the matrix holds a backslash and
        // an n, not real line ends, so it stays one value on one line; the rotation of 90 after it
        // counts, and the rotate tag of 270 does not.
        std::string flat;
        // The width and height are those after turning, so 6x4 becomes 4x6 at 90 and 270. A
        // rotation of -450.5 is 269.5 after two full turns are added, near enough to 270; 45 is
        // near no quarter turn and gives 0.
        int videoIndex, width, height, rotation;
        // A stated nb_frames is used as it is. Otherwise the count is the duration times the rate,
        // 10.01 * 30000 / 1001 = 300, and with neither a count nor a duration it is -1.
        long long frames;
        // True where the average rate strays from the nominal one: 89/3 is about 29.67, some 1.1 %
        // below 30. Rates that are missing or out of range do not make a clip variable.
        bool variable;
    } cases[] = {
        // ffmpeg turns frames by the display matrix alone.
        {"a rotate tag alone turns nothing",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\nstreams.stream.0.tags.rotate=\"90\"\n",
         0, 6, 4, 0, -1, false},
        {"a rotate tag of the lowest integer",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\n"
         "streams.stream.0.tags.rotate=\"-9223372036854775808\"\n",
         0, 6, 4, 0, -1, false},
        {"a rotation within a degree of a quarter turn",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\nstreams.stream.0.side_data_list.side_data.0.rotation=-450.5\n",
         0, 4, 6, 270, -1, false},
        {"an odd or huge rotation keeps the size",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\n"
         "streams.stream.0.side_data_list.side_data.0.rotation=45\n",
         0, 6, 4, 0, -1, false},
        {"rates beyond ffmpeg's 32-bit parts are unknown",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\n"
         "streams.stream.0.avg_frame_rate=\"9223372036854775807/3\"\n"
         "streams.stream.0.r_frame_rate=\"5/9223372036854775807\"\n",
         0, 6, 4, 0, -1, false},
        {"a huge rotation",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\n"
         "streams.stream.0.side_data_list.side_data.0.rotation=-9223372036854775808\n",
         0, 6, 4, 0, -1, false},
        {"upside down keeps the size",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\nstreams.stream.0.side_data_list.side_data.0.rotation=180\n",
         0, 6, 4, 180, -1, false},
        {"cover art is not the video",
         "streams.stream.0.index=0\nstreams.stream.0.codec_type=\"video\"\n"
         "streams.stream.0.width=300\nstreams.stream.0.height=300\n"
         "streams.stream.0.disposition.attached_pic=1\n"
         "streams.stream.1.index=1\nstreams.stream.1.codec_type=\"video\"\n"
         "streams.stream.1.width=720\nstreams.stream.1.height=576\n",
         1, 720, 576, 0, -1, false},
        {"frames from the duration when not stated",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=8\n"
         "streams.stream.0.height=8\nstreams.stream.0.avg_frame_rate=\"30000/1001\"\n"
         "streams.stream.0.r_frame_rate=\"30000/1001\"\nformat.duration=\"10.010000\"\n",
         0, 8, 8, 0, 300, false},
        {"uneven frames",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=8\n"
         "streams.stream.0.height=8\nstreams.stream.0.avg_frame_rate=\"89/3\"\n"
         "streams.stream.0.r_frame_rate=\"30/1\"\nstreams.stream.0.nb_frames=\"89\"\n",
         0, 8, 8, 0, 89, true},
        {"an older ffprobe's whole side data list",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\n"
         "streams.stream.0.side_data_list.side_data.0.side_data_type=\"Display Matrix\"\n"
         "streams.stream.0.side_data_list.side_data.0.displaymatrix=\"\\n00000000:            0 "
         "     -65536           0\\n00000001:        65536           0           0\\n00000002:  "
         "          0           0  1073741824\\n\"\n"
         "streams.stream.0.side_data_list.side_data.0.rotation=90\n"
         "streams.stream.0.tags.rotate=\"270\"\n",
         0, 4, 6, 90, -1, false},
        {"the display matrix after other side data",
         "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=6\n"
         "streams.stream.0.height=4\n"
         "streams.stream.0.side_data_list.side_data.0.side_data_type=\"Spherical Mapping\"\n"
         "streams.stream.0.side_data_list.side_data.1.side_data_type=\"Display Matrix\"\n"
         "streams.stream.0.side_data_list.side_data.1.rotation=-90\n",
         0, 4, 6, 270, -1, false},
        {"carriage returns",
         "streams.stream.0.codec_type=\"video\"\r\nstreams.stream.0.width=2\r\n"
         "streams.stream.0.height=2\r\n",
         0, 2, 2, 0, -1, false},
    };
    for (const auto& c : cases) {
        const ClipInfo info = ParseProbe(c.flat, "clip");
        EXPECT_EQ(info.videoIndex, c.videoIndex) << c.name;
        EXPECT_EQ(info.width, c.width) << c.name;
        EXPECT_EQ(info.height, c.height) << c.name;
        EXPECT_EQ(info.rotation, c.rotation) << c.name;
        EXPECT_EQ(info.frames, c.frames) << c.name;
        EXPECT_EQ(info.variableRate(), c.variable) << c.name;
    }
}

// What the encoder needs to keep each stream: cover art, the field order,
// a timecode (in any case, as Matroska writes TIMECODE), an attachment's
// name and WebM's alpha.
TEST(ParseProbe, WhatEachStreamIs) {
    const ClipInfo c = ParseProbe(
        "streams.stream.0.index=0\nstreams.stream.0.codec_type=\"video\"\n"
        "streams.stream.0.codec_name=\"vp9\"\nstreams.stream.0.width=8\n"
        "streams.stream.0.height=8\nstreams.stream.0.field_order=\"bb\"\n"
        "streams.stream.0.tags.TIMECODE=\"01:00:00:00\"\nstreams.stream.0.tags.alpha_mode=\"1\"\n"
        "streams.stream.1.index=1\nstreams.stream.1.codec_type=\"video\"\n"
        "streams.stream.1.codec_name=\"mjpeg\"\nstreams.stream.1.width=8\n"
        "streams.stream.1.height=8\nstreams.stream.1.field_order=\"unknown\"\n"
        "streams.stream.1.disposition.attached_pic=1\n"
        "streams.stream.2.index=2\nstreams.stream.2.codec_type=\"attachment\"\n"
        "streams.stream.2.codec_name=\"ttf\"\nstreams.stream.2.tags.filename=\"a b.ttf\"\n",
        "x.mkv");
    ASSERT_EQ(c.streams.size(), 3u);
    // video() gives the stream that videoIndex points at, here the vp9 one; the cover art is also
    // of type video but is passed over because of its attached_pic flag.
    const StreamInfo &v = c.video(), &art = c.streams[1], &font = c.streams[2];
    EXPECT_EQ(v.index, 0);
    EXPECT_EQ(v.fieldOrder, "bb");
    EXPECT_EQ(v.timecode, "01:00:00:00");
    // Read from the alpha_mode tag of "1"; the cover art has no such tag and so no alpha.
    EXPECT_TRUE(v.alpha);
    EXPECT_FALSE(v.attachedPic);
    EXPECT_TRUE(art.attachedPic);
    // An order of "unknown" is stored as no order, just like the colour space in the phone clip.
    EXPECT_EQ(art.fieldOrder, "");
    EXPECT_FALSE(art.alpha);
    EXPECT_EQ(font.filename, "a b.ttf");
}

// The first frame says which field comes first; an order that agrees
// with it stays as the container states it.
TEST(UseFirstFrameFields, TheFramesOwnOrder) {
    const struct {
        // The first letter of the stated order is held against the frame: t agrees with
        // top_field_first=1 and b with 0. So "tb" with 1 stays, while "tt" with 0 becomes "bb". A
        // frame that is not interlaced changes nothing, whatever its top_field_first says.
        const char *stated, *frame, *want;
    } cases[] = {
        {"tt", "interlaced_frame=1\nframes.frame.0.top_field_first=0", "bb"},
        {"tb", "interlaced_frame=1\nframes.frame.0.top_field_first=1", "tb"},
        {"bt", "interlaced_frame=1\nframes.frame.0.top_field_first=0", "bt"},
        {"bb", "interlaced_frame=1\nframes.frame.0.top_field_first=1", "tt"},
        {"tt", "interlaced_frame=0\nframes.frame.0.top_field_first=0", "tt"},
        {"bb", "", "bb"},  // ffprobe said nothing
    };
    for (const auto& c : cases) {
        ClipInfo clip;
        // The video is put second on purpose: the order must be changed on the stream at
        // videoIndex, and the audio stream before it must stay without one.
        clip.videoIndex = 1;
        clip.streams = {{0, "audio", "aac"}, {1, "video", "h264"}};
        clip.streams[1].fieldOrder = c.stated;
        // The prefix completes only the first key, since the rows write out the second in full.
        // For the empty row it is left off, so the function gets a lone line end.
        UseFirstFrameFields(clip, std::string(*c.frame ? "frames.frame.0." : "") + c.frame + "\n");
        EXPECT_EQ(clip.video().fieldOrder, c.want) << c.stated << " " << c.frame;
        EXPECT_EQ(clip.streams[0].fieldOrder, "");
    }
}

TEST(ParseProbe, NoVideoIsAnError) {
    // No streams at all, sound alone, and a video stream with a width of 0, which counts as no
    // video.
    const char* cases[] = {
        "",
        "streams.stream.0.codec_type=\"audio\"\n",
        "streams.stream.0.codec_type=\"video\"\nstreams.stream.0.width=0\n",
    };
    for (const char* flat : cases) {
        try {
            ParseProbe(flat, "song.m4a");
            // Reached only if ParseProbe returned instead of throwing; without it, an accepted
            // input would pass the test unnoticed.
            ADD_FAILURE() << "accepted: " << flat;
        } catch (const HostError& e) {
            EXPECT_EQ(e.code(), kExitData);
            EXPECT_STREQ(e.what(), "song.m4a has no video stream");
        }
    }
}

// Matroska states no frame count, and its stated rate is the nominal one.
TEST(UseCountedFrames, AverageRateFromThePacketCount) {
    const struct {
        double duration;
        Rational stated;
        long long packets, frames;
        // The packets divided by the duration, kept as an exact fraction: 36 / 2.023 = 36000/2023,
        // about 17.8 a second against a stated 30. For 249 packets in 10 s the average is 24.9,
        // only 0.4 % from 25, so 25/1 stays.
        const char* rate;
        bool variable;
    } cases[] = {
        {2.023, {30, 1}, 36, 36, "36000/2023", true}, {10.0, {25, 1}, 250, 250, "25/1", false},
        {10.0, {25, 1}, 249, 249, "25/1", false},  // within 1 %: the stated rate holds
        {-1, {25, 1}, 40, 40, "25/1", false},      // no duration: only the count
        {2.0, {25, 1}, 0, 50, "25/1", false},      // nothing counted: as it was
    };
    for (const auto& c : cases) {
        ClipInfo clip;
        clip.duration = c.duration;
        // Both rates start equal, so variableRate() can turn true only through the change
        // UseCountedFrames makes to the average rate.
        clip.rate = clip.nominalRate = c.stated;
        // An earlier count that differs from the packets of every case, so the row with 0 packets
        // shows that it is left alone and the others that it is replaced.
        clip.frames = 50;
        UseCountedFrames(clip, c.packets);
        EXPECT_EQ(clip.frames, c.frames) << c.packets;
        EXPECT_EQ(clip.rate.text(), c.rate) << c.packets;
        EXPECT_EQ(clip.variableRate(), c.variable) << c.packets;
    }
}

// What ffprobe -count_packets prints; a Windows ffprobe ends its lines
// with "\r\n".
TEST(CountedPackets, TheCountOrNone) {
    const struct {
        const char* flat;
        // -1 stands for no usable count: N/A, a number too large for the type, another key or no
        // text. A counted 0 is returned as 0, and UseCountedFrames then leaves the clip as it was.
        // The stream's number in the key does not matter, as the row for stream 2 shows.
        long long packets;
    } cases[] = {
        {"streams.stream.0.nb_read_packets=\"310\"\n", 310},
        {"streams.stream.0.nb_read_packets=\"310\"\r\n", 310},
        {"streams.stream.2.nb_read_packets=\"7\"", 7},
        {"streams.stream.0.nb_read_packets=\"0\"", 0},
        {"streams.stream.0.nb_read_packets=\"N/A\"\n", -1},
        {"streams.stream.0.nb_read_packets=\"99999999999999999999\"\n", -1},
        {"streams.stream.0.nb_frames=\"25\"\n", -1},
        {"", -1},
    };
    for (const auto& c : cases) EXPECT_EQ(CountedPackets(c.flat), c.packets) << c.flat;
}

TEST(ProbeArguments, PathIsAlwaysAFile) {
    // A path that begins with a dash could be taken for an option, and one with a colon for a
    // protocol such as concat. The "file:" put before it makes ffprobe read the rest as a plain
    // file name.
    const auto args = ProbeArguments("ffprobe", "-y|concat:x");
    EXPECT_EQ(args.front(), "ffprobe");
    EXPECT_EQ(args.back(), "file:-y|concat:x");
}

}  // namespace
