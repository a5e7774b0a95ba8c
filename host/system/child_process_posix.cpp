// Children on POSIX systems: posix_spawn with every pipe end of ours
// close-on-exec, so that a child gets only the ends dup'ed onto its own
// standard handles.
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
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
    bool waited = false;
    ErrorTailBuffer tail;
    std::thread drain;
};

namespace {

void CloseFd(int& fd) {
    if (fd >= 0) close(fd);
    fd = -1;
}

struct Pipe {
    int ends[2] = {-1, -1};
    Pipe() {
        if (pipe2(ends, O_CLOEXEC) != 0)
            throw HostError(kExitData, std::string("cannot make a pipe: ") + std::strerror(errno));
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

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           unsigned pipes)
    : impl_(std::make_unique<Impl>()) {
    StopIfInterrupted();
    // A child that ends early must make our write fail, not end us.
    signal(SIGPIPE, SIG_IGN);
    Pipe in, out, err;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (pipes & kPipeInput)
        posix_spawn_file_actions_adddup2(&actions, in.ends[0], 0);
    else
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    if (pipes & kPipeOutput)
        posix_spawn_file_actions_adddup2(&actions, out.ends[1], 1);
    else
        posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_adddup2(&actions, err.ends[1], 2);

    std::vector<char*> argv;
    for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    const int rc =
        posix_spawn(&impl_->pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw HostError(kExitData, "cannot run " + program + ": " + std::strerror(rc));
    WatchChild(impl_->pid);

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
    return impl_->status;
}

void ChildProcess::Kill() {
    if (!impl_->waited) kill(impl_->pid, SIGKILL);
}

std::string ChildProcess::ErrorTail(std::size_t lines) const {
    return impl_->tail.LastLines(lines);
}
