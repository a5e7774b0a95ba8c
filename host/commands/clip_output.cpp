/*
 * Starts the child process that writes a clip's output, fed through a pipe.
 */
#include "host/commands/clip_output.h"

ChildProcess& ClipOutput::StartWriter(const std::string& program,
                                      const std::vector<std::string>& args) {
    // The assignment alone would start the new process before destroying the old one.
    writer_.reset();
    writer_ = std::make_unique<ChildProcess>(program, args, ChildProcess::kPipeInput);
    return *writer_;
}
