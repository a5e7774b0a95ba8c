/*
 * Turns the outcome of each clip into one line of JSON and appends it to a report file. ReportLine
 * builds the text and sends its strings through JsonString, which relies on Utf8Length to tell
 * valid bytes from bad ones. BatchReport owns the stream from constructor to destructor. With an
 * empty path the stream stays null and Add does nothing, so callers need no check of their own.
 */
#include "host/commands/batch_report.h"

#include <cerrno>

#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

// The length of the UTF-8 sequence at text[i], or 0 where it is not one.
std::size_t Utf8Length(const std::string& text, std::size_t i) {
    const auto byte = [&](std::size_t k) { return static_cast<unsigned char>(text[k]); };
    const unsigned char c = byte(i);
    // The lead byte gives the length: 0xC3 gives 2, 0xE2 gives 3. A stray continuation byte such
    // as 0x80 gives 0, and so do 0xC0, 0xC1 and 0xF5 upward, which start no valid sequence.
    std::size_t n = c < 0x80                ? 1
                    : c >= 0xC2 && c < 0xE0 ? 2
                    : c >= 0xE0 && c < 0xF0 ? 3
                    : c >= 0xF0 && c < 0xF5 ? 4
                                            : 0;
    // Checked before the loop, so that reading the following bytes stays inside the text; a
    // sequence cut off by the end counts as invalid.
    if (n == 0 || i + n > text.size()) return 0;
    for (std::size_t k = 1; k < n; ++k)
        if ((byte(i + k) & 0xC0) != 0x80) return 0;
    // Overlong forms, surrogates and code points past U+10FFFF.
    if (n == 3 && ((c == 0xE0 && byte(i + 1) < 0xA0) || (c == 0xED && byte(i + 1) >= 0xA0)))
        return 0;
    if (n == 4 && ((c == 0xF0 && byte(i + 1) < 0x90) || (c == 0xF4 && byte(i + 1) >= 0x90)))
        return 0;
    return n;
}

std::string Number(double v, const char* format) {
    char text[64];
    std::snprintf(text, sizeof text, format, v);
    return text;
}

}  // namespace

std::string JsonString(const std::string& text) {
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size();) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        const std::size_t n = Utf8Length(text, i);
        if (n == 0) {
            out += "\\ufffd";
            ++i;
            continue;
        }
        if (c == '"' || c == '\\') {
            out += '\\';
            out += static_cast<char>(c);
        } else if (c < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", c);
            out += escaped;
        } else {
            out.append(text, i, n);
        }
        i += n;
    }
    return out + "\"";
}

std::string ReportLine(const ClipOutcome& o) {
    // JsonString escapes line breaks inside the strings, so the newline at the end is the only one
    // and a clip stays on one line.
    return "{\"input\":" + JsonString(o.input) + ",\"output\":" + JsonString(o.output) +
           ",\"result\":" + JsonString(o.result) +
           ",\"frames\":" + (o.frames < 0 ? "null" : std::to_string(o.frames)) +
           ",\"duration\":" + (o.duration < 0 ? "null" : Number(o.duration, "%.3f")) +
           ",\"seconds\":" + Number(o.seconds, "%.2f") +
           ",\"reason\":" + (o.reason.empty() ? "null" : JsonString(o.reason)) + "}\n";
}

BatchReport::BatchReport(const std::string& path) : path_(path) {
    if (path.empty()) return;
    // The "+" lets the last byte be read back below; append mode puts writes at the end of the
    // file wherever that read left the position.
    file_ = OpenFile(path, "ab+");
    if (file_ == nullptr)
        throw HostError(kExitData, "cannot write the report " + path + ": " + ErrorText(errno));
    // A line cut short by a crash ends before the next begins.
    std::uint64_t size = 0;
    if (StreamSize(file_, &size) && size > 0 && SeekStream(file_, size - 1)) {
        const int last = std::fgetc(file_);
        std::fseek(file_, 0, SEEK_END);  // between a read and a write
        if (last != '\n' && last != EOF) std::fputc('\n', file_);
    }
}

BatchReport::~BatchReport() {
    if (file_ != nullptr) std::fclose(file_);
}

void BatchReport::Add(const ClipOutcome& outcome) {
    if (file_ == nullptr) return;
    const std::string line = ReportLine(outcome);
    // fwrite may only fill the buffer, so an error such as a full disk may not show until the
    // flush.
    if (std::fwrite(line.data(), 1, line.size(), file_) != line.size() || std::fflush(file_) != 0)
        throw HostError(kExitData, "cannot write the report " + path_ + ": " + ErrorText(errno));
}
