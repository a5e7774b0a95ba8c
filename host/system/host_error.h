#pragma once

#include <stdexcept>
#include <string>

// Exit codes: 2 for a bad command line or setting, 3 for a module this host
// cannot use, 1 for bad input data or a failed read or write.
enum ExitCode { kExitData = 1, kExitUsage = 2, kExitModule = 3 };

// A failure reported to the user: a message on standard error and a
// non-zero exit.
class HostError : public std::runtime_error {
  public:
    HostError(ExitCode code, const std::string& message)
        : std::runtime_error(message), code_(code) {}
    ExitCode code() const { return code_; }

  private:
    ExitCode code_;
};
