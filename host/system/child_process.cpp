#include "host/system/child_process.h"

#include <algorithm>

#include "host/system/interrupt.h"

namespace {

// Enough for many lines of any message ffmpeg writes; older text is dropped.
constexpr std::size_t kTailBytes = 16384;

}  // namespace

void ErrorTailBuffer::Append(const char* data, std::size_t size) {
    if (head_.size() < kTailBytes) head_.append(data, std::min(size, kTailBytes - head_.size()));
    text_.append(data, size);
    if (text_.size() > 2 * kTailBytes) text_.erase(0, text_.size() - kTailBytes);
    if (!sink_) return;
    for (std::size_t i = 0; i < size; ++i) {
        // Progress lines end in a carriage return.
        if (data[i] != '\n' && data[i] != '\r') {
            // One line of a child that never ends one is cut, not kept whole.
            if (line_.size() < kTailBytes) line_ += data[i];
            continue;
        }
        if (!line_.empty()) sink_(line_);
        line_.clear();
    }
}

void ErrorTailBuffer::End() {
    if (sink_ && !line_.empty()) sink_(line_);
    line_.clear();
}

namespace {

// The lines of a child's standard error that hold text, the last `lines`
// of them or the first, joined by '\n'.
std::string SomeLines(std::string text, std::size_t lines, bool last) {
    for (char& c : text) {
        if (c == '\r') c = '\n';  // progress lines end in a carriage return
    }
    std::vector<std::string> kept;
    for (std::string& line : TextLines(text))
        if (!line.empty()) kept.push_back(std::move(line));
    if (kept.size() > lines) {
        if (last)
            kept.erase(kept.begin(), kept.end() - static_cast<long>(lines));
        else
            kept.resize(lines);
    }
    std::string out;
    for (const std::string& line : kept) out += (out.empty() ? "" : "\n") + line;
    return out;
}

}  // namespace

std::string ErrorTailBuffer::LastLines(std::size_t lines) const {
    return SomeLines(text_, lines, true);
}

std::string ErrorTailBuffer::FirstLines(std::size_t lines) const {
    return SomeLines(head_, lines, false);
}

std::string WindowsCommandLine(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty()) line += ' ';
        if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += arg;
            continue;
        }
        // Backslashes are literal unless they come before a quote: there,
        // and before the closing quote, each one is doubled.
        line += '"';
        std::size_t backslashes = 0;
        for (char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            if (c == '"') {
                line.append(2 * backslashes + 1, '\\');
            } else {
                line.append(backslashes, '\\');
            }
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

int ChildProcess::Wait() {
    const int status = Reap();
    StopIfInterrupted();
    return status;
}

std::size_t ChildProcess::ReadFull(void* buffer, std::size_t size) {
    char* p = static_cast<char*>(buffer);
    std::size_t got = 0;
    while (got < size) {
        const std::size_t n = Read(p + got, size - got);
        if (n == 0) break;
        got += n;
    }
    return got;
}

std::string ChildProcess::ReadAll() {
    std::string text;
    char buffer[65536];
    while (const std::size_t n = Read(buffer, sizeof buffer)) text.append(buffer, n);
    return text;
}

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        start = end + 1;
    }
    return lines;
}
