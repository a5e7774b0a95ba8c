#include "host/system/terminal.h"

#include <unistd.h>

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
