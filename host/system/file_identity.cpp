#include "host/system/file_identity.h"

bool SameRegularFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.kind != FileIdentity::kRegular || b.kind != FileIdentity::kRegular) return false;
    if (a.index != b.index || a.indexHigh != b.indexHigh) return false;
    if (a.deviceKnown && b.deviceKnown) return a.device == b.device;
    // One index on two volumes with the same size and time of the last
    // write is not to be expected.
    return a.size == b.size && a.writeTime == b.writeTime;
}
