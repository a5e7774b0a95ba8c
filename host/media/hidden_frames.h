// Frames that a written .mp4 or .mov holds but that its edit list leaves
// out, so that no player shows them: ffmpeg before 5.1 ends a video's edit
// list where its packets' decode times end, and a last frame that comes
// later than the frame rate says (the frame after a cut's end) falls out.
// ffprobe reads the packets without decoding and flags those as discarded.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// The ffprobe command line that lists the written video's packets and
// counts them: the written clip's check and this one read them once.
std::vector<std::string> PacketArguments(const std::string& program, const std::string& path);

// The times of the packets flagged discarded in PacketArguments' answer
// ("3.160000,_D" lines), in order.
std::vector<double> DiscardedPackets(const std::string& csv);

// The count in PacketArguments' answer (its one line of digits alone), -1
// where there is none: the clip has no video.
std::int64_t ListedPacketCount(const std::string& csv);

// The warning for `hidden` frames of `name`, "" for none; `before51`: the
// ffmpeg that wrote it is older than 5.1.
std::string HiddenFramesWarning(const std::vector<double>& hidden, const std::string& name,
                                bool before51);
