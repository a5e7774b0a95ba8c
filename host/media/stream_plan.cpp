/*
 * One pass over the clip's streams turns each into ffmpeg arguments, a message for the user, or
 * both. The video stream being filtered is skipped, since its filtered frames take its place as
 * output video 0. After the pass, the timecode and field order are attached to that output. Null
 * rules mean an unknown container: audio, subtitles and further video are then copied, while cover
 * art and attachments are left out.
 */
#include "host/media/stream_plan.h"

#include <algorithm>
#include <cctype>

namespace {

// Subtitles as text, which ffmpeg converts into one another; the others
// are pictures.
const std::vector<std::string> kTextSubtitles = {"subrip", "srt",      "ass", "ssa",
                                                 "webvtt", "mov_text", "text"};

template <typename T>
bool Contains(const std::vector<T>& list, const T& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// "01:02:03:04", or with ';' or '.' before the frames for drop-frame
// counts: what ffmpeg's timecode parser takes. Anything else would fail
// the whole run in the MP4 and MOV muxers.
bool IsTimecode(const std::string& text) {
    if (text.size() != 11) return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Positions 2, 5 and 8 hold separators and the other eight hold digits. So "01:02:03;04"
        // passes, while "01;02:03:04" fails at position 2, because only position 8 may differ from
        // a colon.
        const bool ok = i % 3 != 2 ? std::isdigit(static_cast<unsigned char>(c)) != 0
                                   : c == ':' || (i == 8 && (c == ';' || c == '.'));
        if (!ok) return false;
    }
    return true;
}

}  // namespace

StreamPlan PlanStreams(const ClipInfo& clip, const StreamRules* rules, const std::string& ext,
                       const std::string& encoder) {
    StreamPlan plan;
    const StreamInfo& video = clip.video();
    const std::string videoName = "stream " + std::to_string(clip.videoIndex);
    // The filtered stream's own tag wins; a data stream's timecode is taken only while this is
    // empty, so the first one found stays.
    std::string timecode = video.timecode;
    // These number the output streams of each type, as "-c:a:N" does, and go up only when a stream
    // is kept, so one left out makes no gap. videos starts at 1 because the filtered video is v:0.
    // For audio at source indexes 1 and 2, the maps are 1:1 and 1:2, and the codec options -c:a:0
    // and -c:a:1.
    int audio = 0, subtitles = 0, videos = 1;
    // Maps the source's stream; with a codec option ("-c:a:0"), gives it
    // `how` ("copy" or an encoder).
    auto keep = [&](const std::string& index, const std::string& option,
                    const std::string& how = "copy") {
        // index is the stream's number in the source, which is ffmpeg's input 1; the number inside
        // option counts output streams, so the two often differ.
        plan.maps.insert(plan.maps.end(), {"-map", "1:" + index});
        if (!option.empty()) plan.codecs.insert(plan.codecs.end(), {option, how});
    };
    for (const StreamInfo& s : clip.streams) {
        if (s.index == clip.videoIndex) continue;
        const std::string index = std::to_string(s.index);
        const std::string what = s.type + " stream " + index + " (" + s.codec + ")";
        if (s.type == "video" && s.attachedPic) {
            // Kept cover art is an output video stream too, so it draws its number from the same
            // counter as further video.
            if (rules != nullptr && rules->coverArt)
                keep(index, "-c:v:" + std::to_string(videos++));
            else
                plan.warnings.push_back("cover art (stream " + index + ", " + s.codec +
                                        ") is left out: ffmpeg writes cover art only into .mp4");
        } else if (s.type == "video") {
            if (rules == nullptr || !Contains(rules->copyRefused, s.index)) {
                keep(index, "-c:v:" + std::to_string(videos++));
                plan.warnings.push_back(what + " is copied as it is: only " + videoName +
                                        " is filtered");
            } else {
                plan.warnings.push_back(what + " cannot go into " + ext +
                                        " as it is: left out (only " + videoName + " is filtered)");
            }
        } else if (s.type == "audio") {
            // Null rules make this true, which is what keeps rules->audioEncoder below from being
            // read through a null pointer.
            const bool copied = rules == nullptr || !Contains(rules->copyRefused, s.index);
            keep(index, "-c:a:" + std::to_string(audio++), copied ? "copy" : rules->audioEncoder);
            if (!copied)
                plan.notes.push_back(what + " cannot go into " + ext + " as it is: encoded to " +
                                     rules->audioEncoder);
        } else if (s.type == "subtitle") {
            const bool text = Contains(kTextSubtitles, s.codec);
            const bool converts = rules != nullptr && *rules->textSubtitleEncoder != '\0';
            // Copying comes first, then conversion, then leaving out. A refused subrip stream with
            // "mov_text" as the text encoder gives "-c:s:0 mov_text"; a refused picture subtitle
            // cannot be converted and gets the warning with its reason. Conversion also applies
            // where rules->subtitles is false but a text encoder is named.
            if (rules == nullptr || (rules->subtitles && !Contains(rules->copyRefused, s.index))) {
                keep(index, "-c:s:" + std::to_string(subtitles++));
            } else if (text && converts) {
                keep(index, "-c:s:" + std::to_string(subtitles++), rules->textSubtitleEncoder);
                plan.notes.push_back(what + " becomes " + rules->textSubtitleEncoder + " in " +
                                     ext);
            } else {
                const std::string why =
                    converts ? " (" + ext + " holds text subtitles, not pictures)" : "";
                plan.warnings.push_back(what + " cannot go into " + ext + ": left out" + why);
            }
        } else if (s.type == "attachment") {
            const std::string name = s.filename.empty() ? s.codec : s.filename;
            // The empty option makes keep add the map alone, with no codec argument.
            if (rules != nullptr && rules->attachments)
                keep(index, "");
            else
                plan.warnings.push_back("attachment " + index + " (" + name + ") cannot go into " +
                                        ext + ": left out");
        } else if (s.type == "data" && !s.timecode.empty()) {
            // A timecode track: it goes with the filtered video.
            if (timecode.empty()) timecode = s.timecode;
        } else {
            plan.warnings.push_back(what + " is left out: gammahost copies no " +
                                    (s.type.empty() ? std::string("unknown") : s.type) +
                                    " streams");
        }
    }

    if (!timecode.empty() && IsTimecode(timecode)) {
        // The tag is set on output video 0 whether or not the container has a timecode track; the
        // rules only decide if the user is told that it stays a tag.
        plan.options.insert(plan.options.end(), {"-metadata:s:v:0", "timecode=" + timecode});
        if (rules != nullptr && !rules->timecodeTrack)
            plan.notes.push_back("the timecode " + timecode + " is kept as a tag: " + ext +
                                 " has no timecode track");
    } else if (!timecode.empty()) {
        plan.warnings.push_back("the timecode \"" + timecode +
                                "\" is not one ffmpeg can write: left out");
    }

    // The pipe's frames say nothing of their fields: the encoder's decoder
    // of the pipe marks them, and the encoder and the muxer are told.
    if (IsInterlaced(video.fieldOrder)) {
        // Null rules count as a container that can state the order, so the options are still
        // written.
        if (rules != nullptr && !rules->fieldOrder) {
            plan.warnings.push_back("the field order (" + video.fieldOrder +
                                    ") is left out: " + ext + " cannot state it");
        } else {
            plan.pipeOptions = {"-field_order", video.fieldOrder};
            plan.options.insert(plan.options.end(), {"-field_order:v:0", video.fieldOrder});
            // libx264 codes frames as interlaced only when asked by these flags; stating the field
            // order alone does not do it.
            if (encoder == "libx264")
                plan.options.insert(plan.options.end(), {"-flags:v:0", "+ildct+ilme"});
        }
    }
    if (video.alpha)
        plan.warnings.push_back("video " + videoName + " (" + video.codec +
                                ") has an alpha channel, which ffmpeg's own decoder does not "
                                "read: the output has none");
    return plan;
}
