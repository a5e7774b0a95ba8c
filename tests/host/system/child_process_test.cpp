#include "host/system/child_process.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/system/host_error.h"
#include "host/system/interrupt.h"
#include "tests/support/scratch_dir.h"

#if defined(_WIN32)
#define WIN32_LEAN_AND_MEAN
#include <windows.h>
#else
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstring>
#include <functional>
#include <thread>
#endif

namespace {

std::string Utf8(const std::filesystem::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

// The helper program sits beside this test program.
std::string HelperPath() {
#if defined(_WIN32)
    wchar_t self[MAX_PATH];
    GetModuleFileNameW(nullptr, self, MAX_PATH);
    return Utf8(std::filesystem::path(self).parent_path() / "child_helper.exe");
#else
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / "child_helper")
        .string();
#endif
}

std::vector<std::string> Helper(std::vector<std::string> args) {
    args.insert(args.begin(), "child_helper");
    return args;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}

TEST(WindowsCommandLine, QuotesAsTheRuntimeSplits) {
    const struct {
        std::vector<std::string> args;
        const char* line;
    } cases[] = {
        {{"ffmpeg", "-i", "in.mp4"}, "ffmpeg -i in.mp4"},
        {{"a", ""}, "a \"\""},
        {{"C:\\Program Files\\ff\\ffmpeg.exe"}, "\"C:\\Program Files\\ff\\ffmpeg.exe\""},
        {{"say \"hi\""}, "\"say \\\"hi\\\"\""},
        {{"C:\\dir with space\\"}, "\"C:\\dir with space\\\\\""},
        {{"a\\\\b"}, "a\\\\b"},  // backslashes not before a quote stay as they are
        {{"x\\\"y"}, "\"x\\\\\\\"y\""},
        {{"tab\there"}, "\"tab\there\""},
    };
    for (const auto& c : cases) EXPECT_EQ(WindowsCommandLine(c.args), c.line);
}

TEST(ErrorTailBuffer, KeepsTheLastLines) {
    ErrorTailBuffer tail;
    for (int i = 1; i <= 5000; ++i) {
        const std::string line = "line " + std::to_string(i) + "\n";
        tail.Append(line.data(), line.size());
    }
    EXPECT_EQ(tail.LastLines(2), "line 4999\nline 5000");
    EXPECT_EQ(tail.FirstLines(2), "line 1\nline 2");
    ErrorTailBuffer progress;
    const std::string text = "frame=1\rframe=2\r\nlast words";
    progress.Append(text.data(), text.size());
    EXPECT_EQ(progress.LastLines(2), "frame=2\nlast words");
}

// Lines reach the sink whole, however the reads cut them, and the last
// one without its end too.
TEST(ErrorTailBuffer, HandsOnEachLine) {
    std::vector<std::string> lines;
    ErrorTailBuffer tail;
    tail.SetSink([&](const std::string& line) { lines.push_back(line); });
    for (const std::string piece : {"[h264] err", "or one\n[h264] two\r", "\n\nframe=3\r", "end"})
        tail.Append(piece.data(), piece.size());
    EXPECT_EQ(lines, (std::vector<std::string>{"[h264] error one", "[h264] two", "frame=3"}));
    tail.End();
    EXPECT_EQ(lines.back(), "end");
    EXPECT_EQ(tail.LastLines(1), "end");
}

TEST(ChildProcess, PipesBytesThrough) {
    std::string bytes;
    for (int i = 0; i < 16384; ++i) bytes += static_cast<char>(i * 7);
    ChildProcess child(HelperPath(), Helper({"cat"}),
                       ChildProcess::kPipeInput | ChildProcess::kPipeOutput);
    ASSERT_TRUE(child.Write(bytes.data(), bytes.size()));
    child.CloseInput();
    EXPECT_EQ(child.ReadAll(), bytes);
    EXPECT_EQ(child.Wait(), 0);
}

TEST(ChildProcess, ArgumentsArriveAsGiven) {
    const std::vector<std::string> args = {
        "plain",
        "with space",
        "",
        "quote\"inside",
        "trailing\\",
        "two\\\\\"q",
        "\xC3\xBC \xE2\x9C\x93",
        "tab\tin",
    };
    std::vector<std::string> full = {"args"};
    full.insert(full.end(), args.begin(), args.end());
    ChildProcess echo(HelperPath(), Helper(full), ChildProcess::kPipeOutput);
    EXPECT_EQ(Lines(echo.ReadAll()), args);
    EXPECT_EQ(echo.Wait(), 0);
}

TEST(ChildProcess, ProgramInAFolderWithSpacesAndNonAscii) {
    ScratchDir scratch;
    const auto folder = scratch.path() / std::filesystem::path(u8"dir \u00e9t\u00e9 x");
    std::filesystem::create_directory(folder);
    const auto copy = folder / std::filesystem::path(HelperPath()).filename();
    std::filesystem::copy_file(HelperPath(), copy);
    ChildProcess child(Utf8(copy), Helper({"args", "ok"}), ChildProcess::kPipeOutput);
    EXPECT_EQ(child.ReadAll(), "ok\n");
    EXPECT_EQ(child.Wait(), 0);
}

TEST(ChildProcess, ExitCodeAndLastLinesOfStandardError) {
    for (int code : {0, 1, 7}) {
        ChildProcess child(HelperPath(), Helper({"fail", std::to_string(code), "it broke"}),
                           ChildProcess::kNoPipes);
        EXPECT_EQ(child.Wait(), code);
        EXPECT_EQ(child.ErrorTail(), "it broke");
    }
}

// A fault of the child's own is told from an exit code and from an end
// that came from outside, and its first words are kept.
TEST(ChildProcess, ACrashIsToldApart) {
    ChildProcess crashed(HelperPath(), Helper({"crash", "first words"}), ChildProcess::kNoPipes);
    EXPECT_NE(crashed.Wait(), 0);
#if defined(_WIN32)
    EXPECT_EQ(crashed.Crash(), "exception 0xC0000005");
#else
    EXPECT_EQ(crashed.Crash(), "signal 11");
#endif
    EXPECT_EQ(crashed.ErrorHead(2), "first words\nafter 0");
    ChildProcess failed(HelperPath(), Helper({"fail", "139", "no"}), ChildProcess::kNoPipes);
    EXPECT_EQ(failed.Wait(), 139);
    EXPECT_EQ(failed.Crash(), "");
    ChildProcess killed(HelperPath(), Helper({"cat"}), ChildProcess::kPipeInput);
    killed.Kill();
    EXPECT_NE(killed.Wait(), 0);
    EXPECT_EQ(killed.Crash(), "");
}

// Without a reader of its standard error, the child would block on the
// full pipe and never read its input.
TEST(ChildProcess, ChattyChildDoesNotBlock) {
    ChildProcess child(HelperPath(), Helper({"noise", "2000000"}),
                       ChildProcess::kPipeInput | ChildProcess::kPipeOutput);
    ASSERT_TRUE(child.Write("abc", 3));
    child.CloseInput();
    EXPECT_EQ(child.ReadAll(), "abc");
    EXPECT_EQ(child.Wait(), 0);
    EXPECT_NE(child.ErrorTail(1).find("noise"), std::string::npos);
}

TEST(ChildProcess, WritingToAChildThatQuitFails) {
    ChildProcess child(HelperPath(), Helper({"quit"}), ChildProcess::kPipeInput);
    const std::string block(4 << 20, 'x');
    EXPECT_FALSE(child.Write(block.data(), block.size()));
    EXPECT_EQ(child.Wait(), 0);
}

// A second child given the first one's input pipe would keep it open, and
// the first would wait for the end of its input for ever.
TEST(ChildProcess, SecondChildDoesNotHoldTheFirstOnesInput) {
    ChildProcess first(HelperPath(), Helper({"count"}),
                       ChildProcess::kPipeInput | ChildProcess::kPipeOutput);
    ChildProcess second(HelperPath(), Helper({"count"}),
                        ChildProcess::kPipeInput | ChildProcess::kPipeOutput);
    ASSERT_TRUE(first.Write("12345", 5));
    first.CloseInput();
    EXPECT_EQ(first.ReadAll(), "5\n");
    EXPECT_EQ(first.Wait(), 0);
    second.CloseInput();
    EXPECT_EQ(second.ReadAll(), "0\n");
    EXPECT_EQ(second.Wait(), 0);
}

#if !defined(_WIN32)
// Whatever descriptors this process itself was given pass on; none of the
// pipes of another child does.
TEST(ChildProcess, ChildGetsNoDescriptorsButItsOwn) {
    auto count = [] {
        ChildProcess child(HelperPath(), Helper({"fds"}), ChildProcess::kPipeOutput);
        const std::string n = child.ReadAll();
        child.Wait();
        return n;
    };
    const std::string alone = count();
    ChildProcess other(HelperPath(), Helper({"cat"}),
                       ChildProcess::kPipeInput | ChildProcess::kPipeOutput);
    EXPECT_EQ(count(), alone);
}
#endif

#if !defined(_WIN32)
// SIGTERM from a thread of its own in a moment, this thread holding it off,
// so that only the end of the child can bring back a call waiting on it.
// A call still waiting ten seconds on fails the test.
void InterruptSoon() {
    sigset_t term;
    sigemptyset(&term);
    sigaddset(&term, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &term, nullptr);
    std::thread([term] {
        pthread_sigmask(SIG_UNBLOCK, &term, nullptr);
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        kill(getpid(), SIGTERM);
        std::this_thread::sleep_for(std::chrono::seconds(10));
        std::_Exit(3);
    }).detach();
}

// Runs body in a process of its own, as a run of gammahost: its wait
// status, once the process is gone, and whether the children it started
// were gone by then too (they hold a pipe's writing end that it gave them).
struct RunEnd {
    int status = -1;
    bool childrenGone = false;
};
RunEnd RunApart(const std::function<void()>& body) {
    int ends[2];
    EXPECT_EQ(pipe(ends), 0);
    const pid_t pid = fork();
    if (pid == 0) {
        close(ends[0]);
        body();
        std::_Exit(0);
    }
    close(ends[1]);
    RunEnd end;
    waitpid(pid, &end.status, 0);
    pollfd p = {ends[0], POLLIN, 0};
    char byte;
    end.childrenGone = poll(&p, 1, 5000) == 1 && read(ends[0], &byte, 1) == 0;
    close(ends[0]);
    return end;
}

// An interrupt in a run that unwinds ends the child at once: a read, a
// write or a wait on it returns with "interrupted", and the child is gone
// by the time the run has unwound.
TEST(ChildProcessInterrupt, EndsTheChildAndTheCallWaitingOnIt) {
    const struct {
        const char* name;
        std::string program;
        std::vector<std::string> args;
        std::function<void(ChildProcess&)> wait;
    } cases[] = {
        {"a read", HelperPath(), Helper({"cat"}),
         [](ChildProcess& child) {
             char byte;
             child.Read(&byte, 1);
         }},
        // cat's output is never read: it stops reading its input.
        {"a write", HelperPath(), Helper({"cat"}),
         [](ChildProcess& child) {
             const std::string block(16 << 20, 'x');
             child.Write(block.data(), block.size());
         }},
        {"a wait", "/bin/sleep", {"sleep", "30"}, [](ChildProcess& child) { child.Wait(); }},
    };
    for (const auto& c : cases) {
        const RunEnd end = RunApart([&] {
            int code = 1;
            try {
                CatchInterrupts();
                ChildProcess child(c.program, c.args,
                                   ChildProcess::kPipeInput | ChildProcess::kPipeOutput);
                InterruptSoon();
                c.wait(child);
            } catch (const HostError& e) {
                code = std::string(e.what()) == "interrupted" ? 0 : 2;
            }
            std::_Exit(code);
        });
        EXPECT_TRUE(WIFEXITED(end.status) && WEXITSTATUS(end.status) == 0)
            << c.name << ": wait status " << end.status;
        EXPECT_TRUE(end.childrenGone) << c.name << ": the child outlived the run";
    }
}

// Where the run does not unwind, the process ends by the signal and takes
// its child with it; so does SIGKILL, which no handler of ours sees.
TEST(ChildProcessInterrupt, AProcessEndedByTheSignalEndsItsChild) {
    for (const int signal : {SIGTERM, SIGKILL}) {
        const RunEnd end = RunApart([signal] {
            ChildProcess child("/bin/sleep", {"sleep", "30"}, ChildProcess::kNoPipes);
            std::raise(signal);
        });
        EXPECT_TRUE(WIFSIGNALED(end.status) && WTERMSIG(end.status) == signal)
            << strsignal(signal) << ": wait status " << end.status;
        EXPECT_TRUE(end.childrenGone) << strsignal(signal) << ": the child outlived gammahost";
    }
}

// A run started with its standard handles closed: the pipes take those
// numbers, and the child must still get its own ends as its handles.
TEST(ChildProcess, RunWithItsStandardHandlesClosed) {
    const RunEnd end = RunApart([] {
        for (int fd = 0; fd < 3; ++fd) close(fd);
        int failed = 0;
        try {
            ChildProcess cat(HelperPath(), Helper({"cat"}),
                             ChildProcess::kPipeInput | ChildProcess::kPipeOutput);
            cat.Write("abc", 3);
            cat.CloseInput();
            if (cat.ReadAll() != "abc" || cat.Wait() != 0) failed |= 1;
            ChildProcess said(HelperPath(), Helper({"fail", "3", "said"}), ChildProcess::kNoPipes);
            if (said.Wait() != 3 || said.ErrorTail() != "said") failed |= 2;
        } catch (const HostError&) {
            failed |= 4;
        }
        std::_Exit(failed);
    });
    ASSERT_TRUE(WIFEXITED(end.status)) << "wait status " << end.status;
    EXPECT_EQ(WEXITSTATUS(end.status), 0) << "1: the pipes, 2: standard error, 4: a throw";
}
#endif

TEST(ChildProcess, MissingProgramIsAnError) {
    ScratchDir scratch;
    const std::string missing = Utf8(scratch.path() / "no-such-program");
    try {
        ChildProcess child(missing, {"no-such-program"}, ChildProcess::kNoPipes);
        ADD_FAILURE() << "started, exit code " << child.Wait();
    } catch (const HostError& e) {
        EXPECT_EQ(e.code(), kExitData);
        EXPECT_NE(std::string(e.what()).find("cannot run " + missing), std::string::npos);
    }
}

}  // namespace
