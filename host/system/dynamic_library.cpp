/*
 * Turns a system error text into one line: copies it, swaps each numbered insert for words, trims
 * the end and appends the code.
 */
#include "host/system/dynamic_library.h"

std::string LoadErrorMessage(const std::string& text, unsigned long code) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            out += "the file";
            while (i + 1 < text.size() && text[i + 1] >= '0' && text[i + 1] <= '9') ++i;
        } else {
            out += text[i];
        }
    }
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r' || out.back() == ' '))
        out.pop_back();
    // An empty text gets no space, leaving just "(error 193)".
    if (!out.empty()) out += ' ';
    return out + "(error " + std::to_string(code) + ")";
}
