// Children on Linux: fork, then up to execve only calls that are safe in a
// signal handler (gammahost has threads, whose locks the child may inherit
// held):
//  - the parent-death signal SIGKILL, so that a child goes with gammahost
//    however it ends, SIGKILL too (posix_spawn cannot ask for that), and a
//    check that gammahost has not already gone before it was asked for;
//  - our signal handlers back to the default before the caller's mask
//    comes back, every signal held across the fork meanwhile, so that no
//    handler of ours runs in the child;
//  - its standard handles from its own pipe ends or the null device: every
//    descriptor of ours is close-on-exec, the pipes' above the standard
//    three, so that placing one never closes another.
// A failed exec is reported back through one more close-on-exec pipe.
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <thread>

#include "host/system/child_process.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

extern char** environ;

struct ChildProcess::Impl {
    pid_t pid = -1;
    int input = -1, output = -1, error = -1;
    int status = -1;
    int signal = 0;  // the one that ended it
    bool waited = false;
    ErrorTailBuffer tail;
    std::thread drain;
};

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

[[noreturn]] void PipeFailed() {
    throw HostError(kExitData, std::string("cannot make a pipe: ") + std::strerror(errno));
}

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        if (pipe2(ends, O_CLOEXEC) != 0) PipeFailed();
        for (int& end : ends) {
            if (end > 2) continue;
            // A standard handle of ours was closed, and the pipe took it.
            const int high = fcntl(end, F_DUPFD_CLOEXEC, 3);
            if (high < 0) PipeFailed();
            close(end);
            end = high;
        }
#if defined(F_SETPIPE_SZ)
        // Frames are megabytes: a roomy pipe saves switches between the
        // processes. Where the system refuses, the default stays.
        fcntl(ends[1], F_SETPIPE_SZ, 1 << 20);
#endif
    }
    ~Pipe() {
        CloseFd(ends[0]);
        CloseFd(ends[1]);
    }
    int Take(int end) {
        const int fd = ends[end];
        ends[end] = -1;
        return fd;
    }
};

// What the child does between fork and execve, all made ready before the
// fork.
struct ChildStart {
    const char* program;
    char* const* argv;
    int standard[3];  // the descriptor each standard handle becomes; -1: the null device
    pid_t parent;
    sigset_t mask;  // the caller's
    int report;     // where a failure's errno goes
};

[[noreturn]] void Fail(const ChildStart& start) {
    const int error = errno;
    // Where even this fails, the exit code 127 is all that is said.
    const ssize_t told = write(start.report, &error, sizeof error);
    (void)told;
    _exit(127);
}

[[noreturn]] void BecomeChild(const ChildStart& start) {
    // A group of its own: a terminal's Ctrl+C reaches gammahost alone.
    if (setpgid(0, 0) != 0) Fail(start);
    if (prctl(PR_SET_PDEATHSIG, SIGKILL) != 0) Fail(start);
    if (getppid() != start.parent) _exit(127);  // gammahost ended before
    for (int number = 1; number < NSIG; ++number) {
        struct sigaction old;
        if (sigaction(number, nullptr, &old) != 0 || old.sa_handler == SIG_DFL ||
            old.sa_handler == SIG_IGN)
            continue;
        struct sigaction fallback = {};
        fallback.sa_handler = SIG_DFL;
        sigaction(number, &fallback, nullptr);
    }
    for (int fd = 0; fd < 3; ++fd) {
        int from = start.standard[fd];
        if (from < 0 && (from = open("/dev/null", (fd == 0 ? O_RDONLY : O_WRONLY) | O_CLOEXEC)) < 0)
            Fail(start);
        // dup2 onto itself would leave it close-on-exec.
        if (from == fd ? fcntl(fd, F_SETFD, 0) != 0 : dup2(from, fd) < 0) Fail(start);
    }
    sigprocmask(SIG_SETMASK, &start.mask, nullptr);
    execve(start.program, start.argv, environ);
    Fail(start);
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           unsigned pipes, ErrorLineSink errorLines)
    : impl_(std::make_unique<Impl>()) {
    StopIfInterrupted();
    impl_->tail.SetSink(std::move(errorLines));
    // A child that ends early must make our write fail, not end us.
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err, report;
    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ChildStart start = {program.c_str(),
                        argv.data(),
                        {(pipes & kPipeInput) ? in.ends[0] : -1,
                         (pipes & kPipeOutput) ? out.ends[1] : -1, err.ends[1]},
                        getpid(),
                        {},
                        report.ends[1]};
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_SETMASK, &all, &start.mask);
    const pid_t pid = fork();
    if (pid == 0) BecomeChild(start);
    const int forkError = errno;
    pthread_sigmask(SIG_SETMASK, &start.mask, nullptr);
    if (pid < 0)
        throw HostError(kExitData, "cannot run " + program + ": " + std::strerror(forkError));
    impl_->pid = pid;
    // Also here, so that the group is the child's before any signal could
    // come; an exec that came first makes this fail, and needs it not.
    setpgid(pid, pid);
    WatchChild(pid);

    // The report's end closes at the exec; an errno comes before the exit
    // if it failed.
    CloseFd(report.ends[1]);
    int error = 0;
    ssize_t got;
    while ((got = read(report.ends[0], &error, sizeof error)) < 0 && errno == EINTR) {
    }
    if (got > 0) {
        Reap();
        throw HostError(kExitData, "cannot run " + program + ": " + std::strerror(error));
    }

    if (pipes & kPipeInput) impl_->input = in.Take(1);
    if (pipes & kPipeOutput) impl_->output = out.Take(0);
    impl_->error = err.Take(0);
    Impl* impl = impl_.get();
    impl_->drain = std::thread([impl] {
        char buffer[4096];
        for (;;) {
            const ssize_t n = read(impl->error, buffer, sizeof buffer);
            if (n > 0) {
                impl->tail.Append(buffer, static_cast<std::size_t>(n));
            } else if (n == 0 || errno != EINTR) {
                break;
            }
        }
        impl->tail.End();
    });
}

ChildProcess::~ChildProcess() {
    if (!impl_->waited) {
        Kill();
        Reap();
    }
}

std::size_t ChildProcess::Read(void* buffer, std::size_t size) {
    if (impl_->output < 0) return 0;
    for (;;) {
        const ssize_t n = read(impl_->output, buffer, size);
        if (n > 0) return static_cast<std::size_t>(n);
        StopIfInterrupted();
        if (n == 0) return 0;
        if (errno != EINTR)
            throw HostError(kExitData,
                            std::string("cannot read from a child: ") + std::strerror(errno));
    }
}

bool ChildProcess::Write(const void* data, std::size_t size) {
    if (impl_->input < 0) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(impl_->input, p, size);
        if (n < 0) {
            StopIfInterrupted();
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void ChildProcess::CloseInput() { CloseFd(impl_->input); }

int ChildProcess::Reap() {
    if (impl_->waited) return impl_->status;
    CloseFd(impl_->input);
    CloseFd(impl_->output);
    // Watched until it has ended but is not yet reaped, so that its id,
    // which an interrupt may still kill, cannot be another process's.
    siginfo_t info;
    while (waitid(P_PID, static_cast<id_t>(impl_->pid), &info, WEXITED | WNOWAIT) < 0 &&
           errno == EINTR) {
    }
    UnwatchChild(impl_->pid);
    int status = 0;
    while (waitpid(impl_->pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (impl_->drain.joinable()) impl_->drain.join();
    CloseFd(impl_->error);
    impl_->waited = true;
    impl_->status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    impl_->signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    return impl_->status;
}

std::string ChildProcess::Crash() const {
    // A fault of the child's own; SIGKILL and the like come from outside.
    for (const int fault : {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT, SIGSYS, SIGTRAP})
        if (impl_->signal == fault) return "signal " + std::to_string(fault);
    return "";
}

void ChildProcess::Kill() {
    if (!impl_->waited) kill(impl_->pid, SIGKILL);
}

bool ChildProcess::Ended() const {
    if (impl_->waited) return true;
    siginfo_t info{};
    return waitid(P_PID, static_cast<id_t>(impl_->pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid != 0;
}

long ChildProcess::Id() const { return impl_->pid; }

std::string ChildProcess::ErrorTail(std::size_t lines) const {
    return impl_->tail.LastLines(lines);
}

std::string ChildProcess::EndedBy() const {
    if (impl_->signal == 0) return "";
    const char* name = strsignal(impl_->signal);
    return "signal " + std::to_string(impl_->signal) + (name ? std::string(" (") + name + ")" : "");
}

std::string ChildProcess::ErrorHead(std::size_t lines) const {
    return impl_->tail.FirstLines(lines);
}
