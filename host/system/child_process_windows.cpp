// Children on Windows: CreateProcessW with the full path of the program
// (no search of the current directory) and a command line quoted as the C
// runtime splits it. Our pipe ends are never inheritable; the child's ends
// are marked inheritable only while it is being created, and the handle
// list passes it those and nothing else. Each child is created suspended,
// put in the one job of gammahost's children and only then let run, so
// that nothing it starts escapes the job: the job is killed when its one
// handle closes, that is when gammahost ends, however it ends.
#define WIN32_LEAN_AND_MEAN
#include <windows.h>

#include <cstdio>

#include "host/system/child_process.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"
#include "host/system/windows_api.h"

struct ChildProcess::Impl {
    HANDLE process = nullptr;
    DWORD id = 0;
    HANDLE input = nullptr, output = nullptr, error = nullptr;
    HANDLE drain = nullptr;
    int status = -1;
    bool waited = false;
    std::string crash;
    ErrorTailBuffer tail;
};

namespace {

// Frames are large: a roomy pipe saves switches between the processes.
constexpr DWORD kPipeBytes = 1 << 20;

std::string SystemMessage(DWORD code) {
    char text[256] = "";
    FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr, code, 0,
                   text, sizeof text, nullptr);
    std::string message = text;
    while (!message.empty() && (message.back() == '\n' || message.back() == '\r' ||
                                message.back() == ' ' || message.back() == '.'))
        message.pop_back();
    if (!message.empty()) message += ' ';
    return message + "(error " + std::to_string(code) + ")";
}

void CloseOne(HANDLE& h) {
    if (h != nullptr && h != INVALID_HANDLE_VALUE) CloseHandle(h);
    h = nullptr;
}

struct Pipe {
    HANDLE read = nullptr, write = nullptr;
    Pipe() {
        if (!CreatePipe(&read, &write, nullptr, kPipeBytes))
            throw HostError(kExitData, "cannot make a pipe: " + SystemMessage(GetLastError()));
    }
    ~Pipe() {
        CloseOne(read);
        CloseOne(write);
    }
    HANDLE Take(HANDLE& end) {
        HANDLE h = end;
        end = nullptr;
        return h;
    }
};

// Marks the child's handles inheritable for the length of CreateProcessW.
class Inheritable {
  public:
    explicit Inheritable(const std::vector<HANDLE>& handles) : handles_(handles) {
        for (HANDLE h : handles_) SetHandleInformation(h, HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
    }
    ~Inheritable() {
        for (HANDLE h : handles_) SetHandleInformation(h, HANDLE_FLAG_INHERIT, 0);
    }

  private:
    std::vector<HANDLE> handles_;
};

// Made at the first child and never closed by us: the system closes it
// with gammahost, and the children in it end then. nullptr, with the
// error in *code, where the job could not be made.
HANDLE ChildrenJob(DWORD* code) {
    static DWORD failure = 0;
    static const HANDLE job = [] {
        HANDLE h = CreateJobObjectW(nullptr, nullptr);
        JOBOBJECT_EXTENDED_LIMIT_INFORMATION limits{};
        limits.BasicLimitInformation.LimitFlags = JOB_OBJECT_LIMIT_KILL_ON_JOB_CLOSE;
        if (h != nullptr && !SetInformationJobObject(h, JobObjectExtendedLimitInformation, &limits,
                                                     sizeof limits)) {
            failure = GetLastError();
            CloseHandle(h);
            return HANDLE{nullptr};
        }
        if (h == nullptr) failure = GetLastError();
        return h;
    }();
    *code = failure;
    return job;
}

DWORD WINAPI DrainErrors(void* arg) {
    auto* impl = static_cast<ChildProcess::Impl*>(arg);
    char buffer[4096];
    DWORD n = 0;
    while (ReadFile(impl->error, buffer, sizeof buffer, &n, nullptr) && n > 0)
        impl->tail.Append(buffer, n);
    impl->tail.End();
    return 0;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           unsigned pipes, ErrorLineSink errorLines)
    : impl_(std::make_unique<Impl>()) {
    StopIfInterrupted();
    impl_->tail.SetSink(std::move(errorLines));
    Pipe in, out, err;
    HANDLE null =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    struct NullCloser {
        HANDLE& h;
        ~NullCloser() { CloseOne(h); }
    } nullCloser{null};

    STARTUPINFOEXW si{};
    si.StartupInfo.cb = sizeof si;
    si.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    si.StartupInfo.hStdInput = (pipes & kPipeInput) ? in.read : null;
    si.StartupInfo.hStdOutput = (pipes & kPipeOutput) ? out.write : null;
    si.StartupInfo.hStdError = err.write;
    std::vector<HANDLE> inherited = {si.StartupInfo.hStdInput, si.StartupInfo.hStdError};
    if (si.StartupInfo.hStdOutput != si.StartupInfo.hStdInput)
        inherited.push_back(si.StartupInfo.hStdOutput);

    // The handle list, where the system has one; the marking alone where not.
    SIZE_T listBytes = 0;
    InitializeProcThreadAttributeList(nullptr, 1, 0, &listBytes);
    std::vector<unsigned char> listMemory(listBytes);
    auto* list = reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(listMemory.data());
    bool haveList =
        listBytes != 0 && InitializeProcThreadAttributeList(list, 1, 0, &listBytes) &&
        UpdateProcThreadAttribute(list, 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, inherited.data(),
                                  inherited.size() * sizeof(HANDLE), nullptr, nullptr);
    if (haveList) si.lpAttributeList = list;

    std::wstring application = Widen(program);
    std::wstring commandLine = Widen(WindowsCommandLine(args));
    DWORD code = 0;
    const HANDLE job = ChildrenJob(&code);
    if (job == nullptr)
        throw HostError(kExitData, "cannot run " + program +
                                       ": no job to end it with gammahost: " + SystemMessage(code));
    PROCESS_INFORMATION pi{};
    BOOL created;
    {
        Inheritable marked(inherited);
        created = CreateProcessW(application.c_str(), commandLine.data(), nullptr, nullptr, TRUE,
                                 CREATE_SUSPENDED | CREATE_NEW_PROCESS_GROUP |
                                     (haveList ? EXTENDED_STARTUPINFO_PRESENT : 0),
                                 nullptr, nullptr, &si.StartupInfo, &pi);
        code = GetLastError();
    }
    if (haveList) DeleteProcThreadAttributeList(list);
    if (!created) throw HostError(kExitData, "cannot run " + program + ": " + SystemMessage(code));
    if (!AssignProcessToJobObject(job, pi.hProcess) || ResumeThread(pi.hThread) == DWORD(-1)) {
        code = GetLastError();
        TerminateProcess(pi.hProcess, 1);
        WaitForSingleObject(pi.hProcess, INFINITE);
        CloseHandle(pi.hThread);
        CloseHandle(pi.hProcess);
        throw HostError(
            kExitData,
            "cannot run " + program + ": cannot tie it to gammahost's job: " + SystemMessage(code));
    }
    CloseHandle(pi.hThread);
    impl_->process = pi.hProcess;
    impl_->id = pi.dwProcessId;
    WatchChild(reinterpret_cast<std::intptr_t>(pi.hProcess));
    if (pipes & kPipeInput) impl_->input = in.Take(in.write);
    if (pipes & kPipeOutput) impl_->output = out.Take(out.read);
    impl_->error = err.Take(err.read);
    impl_->drain = CreateThread(nullptr, 0, DrainErrors, impl_.get(), 0, nullptr);
}

ChildProcess::~ChildProcess() {
    if (!impl_->waited) {
        Kill();
        Reap();
    }
}

std::size_t ChildProcess::Read(void* buffer, std::size_t size) {
    if (impl_->output == nullptr) return 0;
    DWORD n = 0;
    const DWORD want = size > (1u << 30) ? (1u << 30) : static_cast<DWORD>(size);
    const bool read = ReadFile(impl_->output, buffer, want, &n, nullptr) != 0;
    if (read && n > 0) return n;
    const DWORD code = read ? ERROR_BROKEN_PIPE : GetLastError();
    StopIfInterrupted();
    if (code == ERROR_BROKEN_PIPE) return 0;
    throw HostError(kExitData, "cannot read from a child: " + SystemMessage(code));
}

bool ChildProcess::Write(const void* data, std::size_t size) {
    if (impl_->input == nullptr) return false;
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        DWORD n = 0;
        const DWORD chunk = size > kPipeBytes ? kPipeBytes : static_cast<DWORD>(size);
        if (!WriteFile(impl_->input, p, chunk, &n, nullptr)) {
            StopIfInterrupted();
            return false;
        }
        p += n;
        size -= n;
    }
    return true;
}

void ChildProcess::CloseInput() { CloseOne(impl_->input); }

int ChildProcess::Reap() {
    if (impl_->waited) return impl_->status;
    CloseOne(impl_->input);
    CloseOne(impl_->output);
    WaitForSingleObject(impl_->process, INFINITE);
    UnwatchChild(reinterpret_cast<std::intptr_t>(impl_->process));
    DWORD code = 1;
    GetExitCodeProcess(impl_->process, &code);
    // The child's standard error ends when the last writer closes it. A
    // program the child started may hold it on (under Wine, the desktop
    // process that a module's first user32 call wakes outlives the child):
    // once the child has ended, its lines are in, so a read still waiting
    // after a moment is cancelled.
    if (impl_->drain != nullptr && WaitForSingleObject(impl_->drain, 1000) == WAIT_TIMEOUT) {
        CancelSynchronousIo(impl_->drain);
        WaitForSingleObject(impl_->drain, INFINITE);
    }
    CloseOne(impl_->drain);
    CloseOne(impl_->error);
    CloseOne(impl_->process);
    impl_->waited = true;
    impl_->status = static_cast<int>(code);
    // An exception's status as the exit code: an error's severity bits.
    if ((code & 0xC0000000u) == 0xC0000000u) {
        char text[32];
        std::snprintf(text, sizeof text, "exception 0x%08lX", static_cast<unsigned long>(code));
        impl_->crash = text;
    }
    return impl_->status;
}

std::string ChildProcess::Crash() const { return impl_->crash; }

void ChildProcess::Kill() {
    if (!impl_->waited) TerminateProcess(impl_->process, 1);
}

bool ChildProcess::Ended() const {
    return impl_->waited || WaitForSingleObject(impl_->process, 0) == WAIT_OBJECT_0;
}

long ChildProcess::Id() const { return static_cast<long>(impl_->id); }

std::string ChildProcess::ErrorTail(std::size_t lines) const {
    return impl_->tail.LastLines(lines);
}

// Windows tells a crash apart, and nothing else that ended a child from outside.
std::string ChildProcess::EndedBy() const { return impl_->crash; }

std::string ChildProcess::ErrorHead(std::size_t lines) const {
    return impl_->tail.FirstLines(lines);
}
