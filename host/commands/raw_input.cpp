/*
 * Picks the stream that raw frames come from and refuses what cannot supply them: a directory, or
 * a terminal standing in for a pipe.
 */
#include "host/commands/raw_input.h"

#include <cerrno>

#include "host/system/environment.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

RawInput::RawInput(const std::string& command, const std::string& path, const std::string& what) {
    if (path.empty() || IsStandardStream(path)) {
        name_ = "standard input";
        if (IdentifyStream(stdin).kind == FileIdentity::kDirectory)
            throw HostError(kExitData, "cannot read standard input: it is a directory");
        if (IsTerminal(stdin))
            throw HostError(kExitUsage, command +
                                            ": will not wait for frames from a terminal; give " +
                                            what + " or send frames in through a pipe");
        file_ = stdin;
        return;
    }
    name_ = path;
    // Asked before opening, since on POSIX systems a directory can open for reading and fail only
    // at the first read.
    if (IdentifyPath(path).kind == FileIdentity::kDirectory)
        throw HostError(kExitData, "cannot read " + path + ": it is a directory");
    file_ = OpenFile(path, "rb");
    if (file_ == nullptr)
        throw HostError(kExitData, "cannot read " + path + ": " + ErrorText(errno));
}

RawInput::~RawInput() {
    // Standard input is borrowed, so only a stream opened here is closed.
    if (file_ != nullptr && file_ != stdin) std::fclose(file_);
}
