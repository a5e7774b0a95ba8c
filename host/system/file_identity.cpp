#include "host/system/file_identity.h"

#include <iterator>

bool SameRegularFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.kind != FileIdentity::kRegular || b.kind != FileIdentity::kRegular) return false;
    if (a.index != b.index || a.indexHigh != b.indexHigh) return false;
    if (a.deviceKnown && b.deviceKnown) return a.device == b.device;
    // One index on two volumes with the same size and time of the last
    // write is not to be expected.
    return a.size == b.size && a.writeTime == b.writeTime;
}

std::string NotAFile(const std::string& path) {
    // By FileIdentity::Stream.
    static const char* const kNouns[] = {"", "a FIFO", "a device", "a socket",
                                         "an open descriptor"};
    static_assert(std::size(kNouns) == FileIdentity::kDescriptor + 1);
    const FileIdentity::Stream stream = IdentifyPath(path).stream;
    if (stream == FileIdentity::kNoStream) return "";
    return path + " is " + kNouns[stream] + ", not a file";
}
