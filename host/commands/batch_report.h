// batch's report: one JSON object a clip, a line each (JSON Lines),
// appended as each clip ends.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

struct ClipOutcome {
    std::string input, output;
    std::string result;        // "written", "skipped", "failed" or "interrupted"
    std::int64_t frames = -1;  // -1 unknown: null
    double duration = -1;      // the clip's, in seconds; less than 0 unknown: null
    double seconds = 0;        // how long it took
    std::string reason;        // "" none: null
};

// The text as a JSON string, quotes and all; bytes that are not valid
// UTF-8 become U+FFFD.
std::string JsonString(const std::string& text);

// The line of one clip, with its "\n".
std::string ReportLine(const ClipOutcome& outcome);

// The report file, opened to append: a rerun adds to what is there and
// loses nothing; each line is written whole and flushed as it comes, so
// that what ended is known after a crash too.
class BatchReport {
  public:
    // "" none. Throws HostError(kExitData) when it cannot be opened.
    explicit BatchReport(const std::string& path);
    ~BatchReport();
    BatchReport(const BatchReport&) = delete;
    BatchReport& operator=(const BatchReport&) = delete;
    // Throws HostError(kExitData) when the line cannot be written.
    void Add(const ClipOutcome& outcome);

  private:
    std::string path_;
    std::FILE* file_ = nullptr;
};
