// What the ffmpeg and ffprobe stand-ins answer to -version: the library
// lines of a 5.1 build, or of the 4.1 build npm ships for Windows when
// $FAKE_FFMPEG_VERSION (for the ffmpeg stand-in) or $FAKE_FFPROBE_VERSION
// (for the ffprobe one) is "4.1", so that a test can pretend an older
// program; "fail" answers nothing and exits 1.
#pragma once

#include <cstdio>
#include <cstdlib>
#include <string>

// "5.1" unless the variable names another release.
inline std::string FakeRelease(const char* variable) {
    const char* v = std::getenv(variable);
    return v != nullptr && *v != '\0' ? v : "5.1";
}

inline int PrintFakeVersion(const char* program, const std::string& release) {
    if (release == "fail") return 1;
    const bool old = release == "4.1";
    std::printf(
        "%s version %s Copyright (c) 2000-2022 the FFmpeg developers\n"
        "built with gcc 12 (stand-in)\n"
        "configuration: --enable-gpl\n",
        program, old ? "N-92722-gf22fcd4483" : "5.1.2");
    std::printf(old ? "libavutil      56. 24.101 / 56. 24.101\n"
                      "libavcodec     58. 42.102 / 58. 42.102\n"
                      "libavformat    58. 24.101 / 58. 24.101\n"
                    : "libavutil      57. 28.100 / 57. 28.100\n"
                      "libavcodec     59. 37.100 / 59. 37.100\n"
                      "libavformat    59. 27.100 / 59. 27.100\n");
    return 0;
}
