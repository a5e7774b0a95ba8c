/*
 * Writes messages and redrawn progress to standard error, with one quiet flag deciding what is
 * held back. Messages are escaped by Printable and then pass through Line, which wipes a status
 * line still on the terminal before printing. The status width is shared by the whole process, so
 * a message can clear what a StatusLine drew without knowing that object. Both line classes read
 * the quiet flag once, in their constructors, so SetQuiet has to come before they are made.
 */
#include "host/system/console.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "host/system/environment.h"

namespace {

constinit bool gQuiet = false;
// The width of the StatusLine on the terminal now; 0 none.
constinit std::size_t gStatusWidth = 0;

void ClearStatus() {
    if (gStatusWidth == 0) return;
    std::fputs(("\r" + std::string(gStatusWidth, ' ') + "\r").c_str(), stderr);
    gStatusWidth = 0;
}

void Line(const std::string& text) {
    ClearStatus();
    PrintError(text);
}

}  // namespace

void SetQuiet(bool quiet) { gQuiet = quiet; }

// Messages carry names, tags and a child's words: shown escaped.
void ReportError(const std::string& message) { Line(Printable("gammahost: " + message)); }

void Warn(const std::string& text) { Line(Printable("gammahost: warning: " + text)); }

void Note(const std::string& text) {
    if (!gQuiet) Line(Printable("gammahost: note: " + text));
}

void Summary(const std::string& text) {
    if (!gQuiet) Line(Printable("gammahost: " + text));
}

void ErrorLine(const std::string& line) { Line(Printable(line)); }

const char kProgressLinesVariable[] = "GAMMAHOST_PROGRESS_LINES";

ProgressLine::ProgressLine(std::int64_t total, double seconds)
    : shown_(!gQuiet && IsTerminal(stderr)),
      lines_(std::getenv(kProgressLinesVariable) != nullptr),
      total_(total),
      seconds_(seconds) {
    if (lines_) Print(0, false);
}

// The clock of the last print starts at construction, so frames in the first 250 ms print nothing;
// Done skips this limit, so the final count is not lost.
void ProgressLine::Frame(std::int64_t done) {
    if (!shown_ && !lines_) return;
    const auto now = Clock::now();
    if (now - last_ < std::chrono::milliseconds(250)) return;
    last_ = now;
    Print(done, false);
}

void ProgressLine::Done(std::int64_t done) {
    if (shown_ || lines_) Print(done, true);
}

void ProgressLine::Print(std::int64_t done, bool end) {
    // Counts for a parent process win over the redrawn line, even on a terminal.
    if (lines_) {
        char line[96];
        std::snprintf(line, sizeof line, "gammahost: progress %lld %lld %.3f",
                      static_cast<long long>(done), static_cast<long long>(total_), seconds_);
        PrintError(line);
        return;
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start_).count();
    const double rate = seconds > 0 ? done / seconds : 0;
    char line[160];
    if (total_ > 0 && !end && rate > 0) {
        // With 100 of 250 frames done at 50 a second, 150 / 50 gives 3 s; a count past the total
        // gives 0, not a negative time.
        const double left = done < total_ ? (total_ - done) / rate : 0;
        std::snprintf(line, sizeof line, "\rframe %lld of %lld, %.1f frames/s, %.0f s left   ",
                      static_cast<long long>(done), static_cast<long long>(total_), rate, left);
    } else {
        std::snprintf(line, sizeof line, "\rframe %lld, %.1f frames/s%s",
                      static_cast<long long>(done), rate, end ? "              \n" : "   ");
    }
    std::fputs(line, stderr);
    std::fflush(stderr);
}

std::string CountOf(std::int64_t n, const std::string& noun) {
    return std::to_string(n) + " " + noun + (n == 1 ? "" : "s");
}

std::string Printable(const std::string& text) {
    static const char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        // C1 controls are U+0080..U+009F, in UTF-8 0xC2 0x80..0x9F.
        const bool c1 = c == 0xC2 && i + 1 < text.size() &&
                        (static_cast<unsigned char>(text[i + 1]) & 0xE0) == 0x80;
        if ((c < 0x20 && c != '\n' && c != '\t') || c == 0x7F || c1) {
            // A C1 control takes two bytes, so the index moves past the second and only that one
            // is shown: 0xC2 0x9B becomes \x9B.
            const unsigned code = c1 ? static_cast<unsigned char>(text[++i]) : c;
            out += "\\x";
            out += kHex[code >> 4];
            out += kHex[code & 15];
        } else {
            out += text[i];
        }
    }
    return out;
}

StatusLine::StatusLine() : shown_(!gQuiet && IsTerminal(stderr)) {}

void StatusLine::Show(const std::string& text) {
    if (!shown_) return;
    const std::size_t width = text.size() + 1;
    std::string line = "\r" + text;
    // Pads a shorter text over the old one: after a width of 11, a text of 4 has width 5 and gets
    // 7 spaces, 11 columns in all.
    if (gStatusWidth > width) line += std::string(gStatusWidth - width + 1, ' ');
    std::fputs(line.c_str(), stderr);
    std::fflush(stderr);
    gStatusWidth = std::max(gStatusWidth, width);
}

void StatusLine::End() {
    if (shown_) ClearStatus();
    shown_ = false;
}
