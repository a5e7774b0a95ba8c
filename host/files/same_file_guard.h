#pragma once

#include <string>
#include <vector>

// A file a command reads or writes: what it is to the user ("the input
// path") and its name; "-" is standard input for a file read, standard
// output for one written.
struct RoleFile {
    std::string what;
    std::string path;
};

struct FileRoles {
    std::vector<RoleFile> reads, writes;
};

// Refuses (HostError, exit 2) a run that would write a file it reads.
// Writing it would empty it before it is read, feed the run its own output
// without end, or break the loaded module. Only regular files are
// compared: /dev/null given twice, or one terminal, is fine. Runs before
// anything is opened for writing.
void RefuseSameFiles(const FileRoles& files);

// The message RefuseSameFiles would give, or "" when no file written is
// one read.
std::string SameFileProblem(const FileRoles& files);
