/*
 * Splits text into lines and makes control characters visible, each in one pass over the bytes.
 * "a\r\n\nb" gives "a", "" and "b".
 */
#include "host/system/text_lines.h"

std::vector<std::string> TextLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string::npos) end = text.size();
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(std::move(line));
        // After a last line without a newline, start is size + 1, which ends the loop; after a
        // final newline it equals the size, so no empty line is added.
        start = end + 1;
    }
    return lines;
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
            // A C1 control is two bytes, so ++i takes the second as well: 0xC2 0x9B becomes \x9B.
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
