// Child programs started from an argument vector, never a shell. Each has
// only its own pipe ends, and a thread of ours drains its standard error
// (its first and last lines kept for messages). An interrupt ends every
// child at once (SIGKILL, TerminateProcess) and their pipes, Wait and a new
// start then throw "interrupted"; the destructor waits, so none outlives
// gammahost. Ended from outside, gammahost takes them with it: a
// parent-death signal on Linux (so a child is made on a thread that outlives
// it), a job object on Windows.
#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <string>
#include <vector>

// Given each line of a child's standard error as it comes, on the thread
// that reads it.
using ErrorLineSink = std::function<void(const std::string& line)>;

class ChildProcess {
  public:
    enum Pipes : unsigned { kNoPipes = 0, kPipeInput = 1, kPipeOutput = 2 };

    // program: the path to run (FindProgram's result; no search is made).
    // args: the whole vector the child sees, args[0] its own name. Standard
    // input and output that are not piped are the null device. Throws
    // HostError(kExitData) when the program cannot be started (or, on
    // Windows, not put in the job that ends it with gammahost). errorLines,
    // when given, sees every line of standard error, the last one too.
    ChildProcess(const std::string& program, const std::vector<std::string>& args, unsigned pipes,
                 ErrorLineSink errorLines = {});
    // A child still running is killed and waited for.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // Up to size bytes of the child's output; 0 once the child has closed it.
    std::size_t Read(void* buffer, std::size_t size);
    // Reads until the buffer is full or the output ends; the bytes read.
    std::size_t ReadFull(void* buffer, std::size_t size);
    // The rest of the child's output.
    std::string ReadAll();

    // All the bytes, or false once the child no longer reads its input
    // (it closed it or ended).
    bool Write(const void* data, std::size_t size);
    // The child sees the end of its input.
    void CloseInput();

    // Waits for the child to end: its exit code, or 128 plus the number of
    // the signal that ended it. Closes our pipe ends first.
    int Wait();
    // Ends the child at once; Wait still collects it.
    void Kill();
    // After Wait, how a child that did not exit by itself ended: "signal 11
    // (Segmentation fault)", on Windows "exception 0xC0000005"; "" for a
    // child that exited. An interrupt's ending is never asked about (Wait
    // throws then).
    std::string EndedBy() const;
    // Whether the child has ended, without waiting; Wait then collects it
    // at once. For a caller that runs several children at a time.
    bool Ended() const;
    // The system's number for the child (what its ProcessId() returns).
    long Id() const;

    // The last lines the child wrote to standard error, joined by '\n',
    // after Wait.
    std::string ErrorTail(std::size_t lines = 8) const;
    // Its first lines, the same way.
    std::string ErrorHead(std::size_t lines = 8) const;

    // After Wait: how the child crashed, "signal 11" (a fault's signal on
    // Linux) or "exception 0xC0000005" (on Windows); "" when it ended by
    // itself or was ended from outside.
    std::string Crash() const;

    struct Impl;

  private:
    // Wait, whether or not an interrupt has come.
    int Reap();

    std::unique_ptr<Impl> impl_;
};

// How a Windows program's command line is built from its argument vector so
// that the C runtime (and CommandLineToArgvW) splits it back into the same
// arguments: quotes and backslashes escaped, spaces kept inside quotes.
std::string WindowsCommandLine(const std::vector<std::string>& args);

// The last lines of a child's standard error: a bounded buffer that keeps
// the end of what was appended, and hands each whole line to its sink.
class ErrorTailBuffer {
  public:
    void SetSink(ErrorLineSink sink) { sink_ = std::move(sink); }
    void Append(const char* data, std::size_t size);
    // The child's standard error has ended: a last line without its end
    // goes to the sink too.
    void End();
    std::string LastLines(std::size_t lines) const;
    std::string FirstLines(std::size_t lines) const;

  private:
    std::string head_;  // the first bytes, kept whatever comes after
    std::string text_;
    ErrorLineSink sink_;
    std::string line_;  // the sink's line so far
};

// A child's text a line at a time: ffmpeg and ffprobe end lines in "\n",
// Windows builds in "\r\n".
// The lines of text, each without its "\n" or "\r\n"; a text that ends in a
// newline has no empty line after it.
std::vector<std::string> TextLines(const std::string& text);
