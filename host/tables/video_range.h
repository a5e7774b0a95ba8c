// The range a table's outputs span. A curve maps its black level to 0 and
// its white level to 255; on video-range footage a player shows all below
// 16 as black and all above 235 as white, so a table meant for it keeps
// its outputs inside 16..235.
#pragma once

#include <string>

#include "host/tables/luma_table.h"

enum class OutputRange { kFull, kVideo };

// "full" or "video", or ffmpeg's "pc" and "tv", in any case; false for
// anything else.
bool ParseOutputRange(const std::string& name, OutputRange* range);

// Each output scaled from 0..255 into 16..235, rounded to the nearest
// level: 0 becomes 16, 255 becomes 235, 128 becomes 126.
LumaTable IntoVideoRange(const LumaTable& table);
