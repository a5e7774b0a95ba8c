// A small program the child-process tests start, on both targets:
//   child_helper cat               copies its input to its output
//   child_helper args A B ...      writes each argument on a line of its own
//   child_helper fail CODE TEXT    writes TEXT to standard error, exits CODE
//   child_helper noise BYTES       writes BYTES to standard error, then cat
//   child_helper count             reads its input to the end, writes the count
//   child_helper quit              exits at once without reading
//   child_helper fds               the number of open descriptors above 2 (POSIX)
//   child_helper crash TEXT        writes TEXT and more to standard error, then faults
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#if !defined(_WIN32)
#include <fcntl.h>
#include <unistd.h>
#endif

#include "tests/support/child_program.h"

namespace {

void Cat() {
    char buffer[65536];
    std::size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) std::fwrite(buffer, 1, n, stdout);
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args = StandInArguments(argc, argv);
    const std::string mode = args.size() > 1 ? args[1] : "";
    if (mode == "cat") {
        Cat();
    } else if (mode == "args") {
        for (std::size_t i = 2; i < args.size(); ++i) std::printf("%s\n", args[i].c_str());
    } else if (mode == "fail" && args.size() == 4) {
        std::fprintf(stderr, "%s\n", args[3].c_str());
        return std::atoi(args[2].c_str());
    } else if (mode == "noise" && args.size() == 3) {
        const long bytes = std::atol(args[2].c_str());
        for (long i = 0; i < bytes; i += 64)
            std::fputs("noise noise noise noise noise noise noise noise noise noise noi\n", stderr);
        Cat();
    } else if (mode == "count") {
        char buffer[65536];
        long long total = 0;
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, stdin)) > 0) total += n;
        std::printf("%lld\n", total);
    } else if (mode == "quit") {
        return 0;
    } else if (mode == "crash" && args.size() == 3) {
        std::fprintf(stderr, "%s\n", args[2].c_str());
        for (int i = 0; i < 100; ++i) std::fprintf(stderr, "after %d\n", i);
        CrashNow();
    } else if (mode == "fds") {
#if !defined(_WIN32)
        int open = 0;
        for (int fd = 3; fd < 1024; ++fd) open += fcntl(fd, F_GETFD) != -1;
        std::printf("%d\n", open);
#endif
    } else {
        std::fprintf(stderr, "child_helper: unknown mode %s\n", mode.c_str());
        return 2;
    }
    return 0;
}
