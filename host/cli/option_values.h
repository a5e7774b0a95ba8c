// The values of gammahost's options, checked as they are read. Each throws
// HostError(kExitUsage) naming the option.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/module/apply_settings.h"
#include "host/tables/key_points.h"
#include "host/tables/video_range.h"

// "KEY=VALUE"; the value is read later, against its setting's row.
SettingAssignment ParseAssignment(const std::string& text);
// "WIDTHxHEIGHT", both from 1 to 16384, the width even.
void ParseSize(const std::string& text, int* width, int* height);
// A count of 0 or more.
std::int64_t ParseCount(const std::string& option, const std::string& text);
// The text, which names a file and so cannot be empty.
const std::string& NonEmpty(const std::string& option, const std::string& text);
// "0/0 64/80 255/255" or "0/0,64/80,255/255": the key points, checked.
std::vector<KeyPoint> ParsePoints(const std::string& text);
// A time in a clip: seconds ("12.5", "12.5s") or [[HH:]MM:]SS[.frac], as
// ffmpeg reads it (without the unit).
std::string ParseClipTime(const std::string& text);
// "pchip", "natural" or "linear".
Interpolation ParseInterpolationOption(const std::string& text);
// "full" or "video".
OutputRange ParseRangeOption(const std::string& text);
// "0.1": a percentage from 0 up to, not including, 50.
double ParseClipPercent(const std::string& text);
// "4": clips at once, from 1 to 1024.
int ParseJobs(const std::string& text);
// "K/N": the K-th of N shards, 1 <= K <= N <= 100000.
void ParseShard(const std::string& text, int* shard, int* shards);
// "mkv" or ".MKV": an extension for the outputs, lower case without its dot.
std::string ParseFormat(const std::string& text);
