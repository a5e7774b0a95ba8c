// Every line gammahost writes to standard error goes through here, so that
// --quiet means one thing everywhere. Errors and warnings always show;
// --quiet hides notes, the closing summary and the progress line. A
// warning says the result is not what was asked for (a table that falls
// back to the identity); a note explains a choice that keeps the result
// right.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

void SetQuiet(bool quiet);

// "gammahost: MESSAGE", always.
void ReportError(const std::string& message);
// "gammahost: warning: TEXT", always.
void Warn(const std::string& text);
// "gammahost: note: TEXT", unless quiet.
void Note(const std::string& text);
// "gammahost: TEXT", the line that says what a command wrote, unless quiet.
void Summary(const std::string& text);
// A line of its own without the program's name ("usage: ..."), always.
void ErrorLine(const std::string& line);

// "1 frame", "25 frames": a count and its noun, singular for one.
std::string CountOf(std::int64_t n, const std::string& noun);

// "frame 120 of 250, 48.0 frames/s, 2 s left", redrawn in place at most
// four times a second; only on a terminal, and never when quiet.
//
// In a child that batch runs (kProgressLinesVariable set in its
// environment) the counts go to batch instead, whether quiet or not, as
// lines "gammahost: progress DONE TOTAL SECONDS" (the clip's length, -1
// unknown): one at the start, then as often as the line would be redrawn,
// and one at Done.
class ProgressLine {
  public:
    // total: the frames expected, or 0 or less when unknown; seconds: the
    // length of what they make, or less than 0 when unknown.
    explicit ProgressLine(std::int64_t total, double seconds = -1);
    void Frame(std::int64_t done);
    // The last count, ending the line.
    void Done(std::int64_t done);

  private:
    using Clock = std::chrono::steady_clock;
    void Print(std::int64_t done, bool end);

    bool shown_, lines_;
    std::int64_t total_;
    double seconds_;
    Clock::time_point start_ = Clock::now(), last_ = start_;
};

// Text from a file, a child or a name, fit to show: every control character
// but the newline and the tab as \xHH (ESC as \x1B, C1 controls too), so
// that no byte of it moves the cursor, clears the screen or sets a title.
std::string Printable(const std::string& text);
extern const char kProgressLinesVariable[];

// A line of its own for a whole run of several, redrawn in place by Show;
// only on a terminal, and never when quiet. Every other line of standard
// error clears it first; the next Show draws it again.
class StatusLine {
  public:
    StatusLine();
    ~StatusLine() { End(); }
    StatusLine(const StatusLine&) = delete;
    StatusLine& operator=(const StatusLine&) = delete;
    bool shown() const { return shown_; }
    void Show(const std::string& text);
    // Clears it, for good.
    void End();

  private:
    bool shown_;
};
