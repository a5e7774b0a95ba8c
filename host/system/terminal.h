// The standard streams as gammahost uses them: binary, a terminal or not,
// and the raw line writer for standard error (the messages themselves go
// through console.h).
#pragma once

#include <cstdio>
#include <string>

// A terminal or a console. Under Wine _isatty is also true for /dev/null,
// so Windows asks the console.
bool IsTerminal(std::FILE* stream);

// Binary standard streams; a closed output pipe or a file size limit
// becomes a write error with a message instead of a silent death by signal.
void PrepareStandardStreams();

// A line on standard error, shown right in a console too.
void PrintError(const std::string& line);

// Asks a yes-or-no question on the terminal (on Windows the console), where
// standard error is one, and reads the answer from the terminal itself, not
// from standard input, which may carry data. kNoTerminal when there is
// none to ask on; a "y" or "yes" in any case is kYes, anything else kNo.
enum class Answer { kYes, kNo, kNoTerminal };
Answer AskOnTerminal(const std::string& question);

// "y", "Yes", " y\r": yes; anything else, an empty line too, no.
inline bool IsYes(const std::string& answer) {
    std::string word;
    for (char c : answer) {
        if (c == ' ' || c == '\t' || c == '\r') continue;
        word += c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
    return word == "y" || word == "yes";
}
