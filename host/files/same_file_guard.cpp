/*
 * Finds a file that a run would both read and write. The files read are identified once, each file
 * written is compared with them, and the first match becomes the message that RefuseSameFiles
 * throws.
 */
#include "host/files/same_file_guard.h"

#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"

namespace {

struct Named {
    std::string what;  // "the input path x.yuv"
    FileIdentity id;
    std::string key{};  // see FileKey
};

// A standard stream gets no key and is matched by identity alone, which still catches output
// redirected into a file being read.
Named Identify(const RoleFile& f, bool written) {
    if (IsStandardStream(f.path))
        return written ? Named{.what = "standard output", .id = IdentifyStream(stdout)}
                       : Named{.what = "standard input", .id = IdentifyStream(stdin)};
    return Named{.what = f.what + " " + f.path, .id = IdentifyPath(f.path), .key = FileKey(f.path)};
}

}  // namespace

std::string SameFileProblem(const FileRoles& files) {
    std::vector<Named> read;
    for (const RoleFile& f : files.reads) read.push_back(Identify(f, false));
    for (const RoleFile& w : files.writes) {
        const Named written = Identify(w, true);
        for (const Named& r : read) {
            // Empty keys must not match, or two standard streams would pass for one file.
            if (SameRegularFile(written.id, r.id) || (!written.key.empty() && written.key == r.key))
                return written.what + " is " + r.what +
                       "; writing it would destroy what is read from it";
        }
    }
    return "";
}

void RefuseSameFiles(const FileRoles& files) {
    if (const std::string problem = SameFileProblem(files); !problem.empty())
        throw HostError(kExitUsage, problem);
}
