/*
 * Decides whether two identities are one regular file, words the refusal of a name that is a
 * stream, and sorts full Windows paths into kinds by their text alone. ClassifyWindowsPath picks
 * the route by prefix: names in the system's namespace go to Namespace, shares to Unc, drive paths
 * straight to FileBelow. Namespace and ObjectName can hand the rest of a name to each other, with
 * depth as the brake. The kinds kFile and kStream come only from FileBelow, which also builds
 * their key.
 */
#include "host/system/file_identity.h"

#include <cctype>
#include <iterator>
#include <string_view>

bool SameRegularFile(const FileIdentity& a, const FileIdentity& b) {
    if (a.kind != FileIdentity::kRegular || b.kind != FileIdentity::kRegular) return false;
    if (a.index != b.index || a.indexHigh != b.indexHigh) return false;
    // With both devices known they settle it; size and time are compared only when one is not.
    if (a.deviceKnown && b.deviceKnown) return a.device == b.device;
    // One index on two volumes with the same size and time of the last
    // write is not to be expected.
    return a.size == b.size && a.writeTime == b.writeTime;
}

std::string NotAFile(const std::string& path) {
    // By FileIdentity::Stream.
    static const char* const kNouns[] = {"", "a FIFO", "a device", "a socket",
                                         "an open descriptor"};
    // Stops the build when the nouns and the enum get out of step; kDescriptor has to stay the
    // last value.
    static_assert(std::size(kNouns) == FileIdentity::kDescriptor + 1);
    const FileIdentity::Stream stream = IdentifyPath(path).stream;
    if (stream == FileIdentity::kNoStream) return "";
    return path + " is " + kNouns[stream] + ", not a file";
}

namespace {

using Form = WindowsPathForm;

// Changes only A to Z. Bytes of other UTF-8 characters stay, so names differing in the case of an
// accented letter get different keys.
std::string Lower(std::string_view text) {
    std::string out(text);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return out;
}

// The prefix must be given in lower case, since only text is lowered.
bool StartsWith(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == prefix;
}

// The first component of text and what follows its backslash.
std::pair<std::string_view, std::string_view> Split(std::string_view text) {
    // "a\b\c" gives "a" and "b\c". Both "c:" and "c:\" give an empty second part, so a caller that
    // must tell them apart looks at the whole text. The views point into the caller's text.
    const auto slash = text.find('\\');
    if (slash == std::string_view::npos) return {text, {}};
    return {text.substr(0, slash), text.substr(slash + 1)};
}

bool IsDrive(std::string_view c) {
    return c.size() == 2 && std::isalpha(static_cast<unsigned char>(c[0])) && c[1] == ':';
}

bool AllDigits(std::string_view text) {
    if (text.empty()) return false;
    for (char c : text)
        if (c < '0' || c > '9') return false;
    return true;
}

// A name the system takes for a device in any folder: NUL, COM1, nul.txt,
// "CON  ", COM¹.
bool IsReservedName(std::string_view name) {
    // Only the part before the first dot counts: "nul.tar.gz" is tested as "nul".
    std::string base = Lower(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    if (base == "con" || base == "prn" || base == "aux" || base == "nul" || base == "conin$" ||
        base == "conout$")
        return true;
    // A bare "com" or "lpt" is an ordinary name; a digit has to follow.
    if (base.size() < 4 || (base.rfind("com", 0) != 0 && base.rfind("lpt", 0) != 0)) return false;
    const std::string_view n = std::string_view(base).substr(3);
    return (n.size() == 1 && n[0] >= '0' && n[0] <= '9') || n == "\xC2\xB9" || n == "\xC2\xB2" ||
           n == "\xC2\xB3";
}

// A file below root ("c:", "\\server\share", "\\?\volume{...}"): a stream
// where a colon follows, a device where its last name is reserved.
Form FileBelow(const std::string& root, std::string_view tail) {
    // Root "C:" with tail "Dir\Clip.mp4::$DATA" is cut at the first colon and gives kStream with
    // key "c:\dir\clip.mp4", the same key the plain file has.
    Form form;
    const auto colon = tail.find(':');
    if (colon != std::string_view::npos) {
        form.kind = Form::kStream;
        tail = tail.substr(0, colon);
    }
    while (!tail.empty() && tail.back() == '\\') tail.remove_suffix(1);
    const auto slash = tail.rfind('\\');
    const std::string_view last = slash == std::string_view::npos ? tail : tail.substr(slash + 1);
    // Only the last component is tested, so "nul\a.txt" stays a file here while "dir\nul" is a
    // device.
    if (form.kind == Form::kFile && IsReservedName(last)) return {Form::kDevice, ""};
    form.key = Lower(root) + "\\" + Lower(tail);
    return form;
}

bool IsLoopback(const std::string& server) {
    // Expects the server in lower case.
    return server == "localhost" || server == "127.0.0.1" || server == "[::1]" || server == "::1" ||
           server == "0--1.ipv6-literal.net" || server.rfind("127.", 0) == 0;
}

// "server\share\tail", after \\ or \\?\UNC\.
Form Unc(std::string_view rest) {
    const auto [server, afterServer] = Split(rest);
    const auto [share, tail] = Split(afterServer);
    // Without both a server and a share there is no file to name, so it counts as a device and
    // gets no key.
    if (server.empty() || share.empty()) return {Form::kDevice, ""};
    // \\localhost\C$\dir is C:\dir.
    if (IsLoopback(Lower(server)) && share.size() == 2 && share[1] == '$' &&
        std::isalpha(static_cast<unsigned char>(share[0])))
        return FileBelow(std::string{share[0], ':'}, tail);
    return FileBelow("\\\\" + std::string(server) + "\\" + std::string(share), tail);
}

// A device object by name: a volume or disk as a whole, or another device.
Form DeviceObject(std::string_view name) {
    // Matched by prefix, so "PhysicalDrive0" and "PhysicalDrive12" are both volumes.
    const std::string n = Lower(name);
    if (n.rfind("harddisk", 0) == 0 || n.rfind("physicaldrive", 0) == 0 ||
        n.rfind("volume{", 0) == 0 || n.rfind("cdrom", 0) == 0 || n.rfind("floppy", 0) == 0 ||
        n.rfind("tape", 0) == 0)
        return {Form::kVolume, ""};
    if (n == "pipe" || n == "namedpipe") return {Form::kPipe, ""};
    return {Form::kDevice, ""};
}

// A volume's device name with the path on it, "HarddiskVolume3\dir\file"
// or "Harddisk0\Partition1\dir\file"; a device alone otherwise.
Form OnVolume(std::string_view name, std::string_view tail) {
    // "HarddiskVolume3" with "dir\a.txt" gives the key "\\?\harddiskvolume3\dir\a.txt".
    const std::string n = Lower(name);
    if (n.rfind("harddiskvolume", 0) == 0 || n.rfind("volume{", 0) == 0 ||
        n.rfind("cdrom", 0) == 0) {
        if (tail.empty()) return {Form::kVolume, ""};
        return FileBelow("\\\\?\\" + std::string(name), tail);
    }
    // The volume names were taken above, so what follows the eight letters of "harddisk" here must
    // be a disk number.
    if (n.rfind("harddisk", 0) == 0 && AllDigits(std::string_view(n).substr(8))) {
        const auto [partition, rest] = Split(tail);
        // The partition is part of the root: "Harddisk0\Partition1" alone is a volume, and only a
        // path after it names a file.
        if (rest.empty() || !StartsWith(partition, "partition")) return {Form::kVolume, ""};
        return FileBelow("\\\\?\\" + std::string(name) + "\\" + std::string(partition), rest);
    }
    return {Form::kDevice, ""};
}

// Declared ahead because ObjectName and Namespace call each other.
Form Namespace(std::string_view rest, int depth);

// Below \\?\GLOBALROOT\: the system's object names.
Form ObjectName(std::string_view rest, int depth) {
    while (!rest.empty() && rest.front() == '\\') rest.remove_prefix(1);
    const auto [first, tail] = Split(rest);
    const std::string f = Lower(first);
    if (f == "??" || f == "dosdevices" || f == "global??") return Namespace(tail, depth + 1);
    if (f != "device") return {Form::kUnknown, ""};
    const auto [device, below] = Split(tail);
    const std::string d = Lower(device);
    if (d == "namedpipe") return {Form::kPipe, ""};
    // Both are network redirectors, followed by server and share as after \\.
    if (d == "mup" || d == "lanmanredirector") return Unc(below);
    if (below.empty()) return DeviceObject(device);
    const Form volume = OnVolume(device, below);
    // A path below a device not recognized here may or may not be a file, so it is kUnknown and
    // not kDevice.
    return volume.kind == Form::kDevice ? Form{Form::kUnknown, ""} : volume;
}

// After \\?\, \\.\ or \??\: a drive, UNC, a volume or another device.
Form Namespace(std::string_view rest, int depth) {
    if (depth > 4) return {Form::kUnknown, ""};
    const auto [first, tail] = Split(rest);
    const std::string f = Lower(first);
    if (IsDrive(first)) {
        // \\.\C: is the volume; \\.\C:\ its root folder.
        if (rest.size() == 2) return {Form::kVolume, ""};
        if (rest[2] != '\\') return {Form::kUnknown, ""};
        return FileBelow(std::string(first), tail);
    }
    if (f == "unc") return Unc(tail);
    if (f == "globalroot") return ObjectName(tail, depth);
    if (f == "global") return Namespace(tail, depth + 1);
    if (f == "pipe") return {Form::kPipe, ""};
    // An empty tail alone would also fit "name\"; the search makes sure that no backslash follows
    // the name.
    if (tail.empty() && rest.find('\\') == std::string_view::npos) {
        if (IsReservedName(first) && first.find('.') == std::string_view::npos)
            return {Form::kDevice, ""};
        return DeviceObject(first);
    }
    const Form volume = OnVolume(first, tail);
    return volume.kind == Form::kDevice ? Form{Form::kUnknown, ""} : volume;
}

}  // namespace

WindowsPathForm ClassifyWindowsPath(const std::string& path) {
    // A copy, since slashes are rewritten in it; the views below point into it, while the form
    // returned owns its key.
    std::string p = path;
    const bool literal = StartsWith(p, "\\\\?\\");
    // Only \\?\ names take a slash as it is.
    if (!literal)
        for (char& c : p)
            if (c == '/') c = '\\';
    const std::string_view v = p;
    if (literal || StartsWith(v, "\\\\.\\") || StartsWith(v, "\\??\\"))
        return Namespace(v.substr(4), 0);
    if (StartsWith(v, "\\\\")) return Unc(v.substr(2));
    const auto [first, tail] = Split(v);
    if (IsDrive(first)) return FileBelow(std::string(first), tail);
    // No drive and no share: the key gets an empty root.
    return FileBelow("", v);
}
