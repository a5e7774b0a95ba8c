/*
 * Terminal checks, error lines and questions through POSIX calls. Questions go to /dev/tty, so
 * redirected standard input is left untouched.
 */
#include "host/system/terminal.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include <csignal>

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void PrepareStandardStreams() {
    std::signal(SIGPIPE, SIG_IGN);
    // A file size limit too is a failed write with a message.
    std::signal(SIGXFSZ, SIG_IGN);
}

void PrintError(const std::string& line) {
    std::fputs((line + "\n").c_str(), stderr);
    std::fflush(stderr);
}

Answer AskOnTerminal(const std::string& question) {
    if (!IsTerminal(stderr)) return Answer::kNoTerminal;
    const int tty = open("/dev/tty", O_RDWR | O_CLOEXEC | O_NOCTTY);
    if (tty < 0) return Answer::kNoTerminal;
    std::fflush(stderr);
    const ssize_t told = write(tty, question.data(), question.size());
    std::string line;
    char c;
    ssize_t n;
    // A failed write skips the loop, and the empty line then counts as no. A read broken off by a
    // signal is retried.
    while (told >= 0 && ((n = read(tty, &c, 1)) > 0 || (n < 0 && errno == EINTR))) {
        if (n > 0 && c == '\n') break;
        // Input past 64 characters is still read up to the newline but dropped, so none of it is
        // left for the next reader.
        if (n > 0 && line.size() < 64) line += c;
    }
    close(tty);
    return IsYes(line) ? Answer::kYes : Answer::kNo;
}
