/*
 * Holds the option and command tables and what works directly from them: lookup, help texts and
 * the dispatcher. An option row carries the function that stores its value; a command row lists
 * the options it takes by name or by group, and the handler that runs it. Usage lines and help are
 * built from the same rows, so a changed row changes its help too. RunCommand takes the parsed
 * options, refuses clashing files, and calls the handler, first opening the module through
 * OpenModule if the row has a module handler.
 */
#include "host/command_table.h"

#include <cstdio>

#include "host/apply_settings.h"
#include "host/clip_commands.h"
#include "host/commands.h"
#include "host/file_io.h"
#include "host/host_error.h"
#include "host/option_values.h"
#include "host/output_file.h"
#include "host/plugin_host.h"
#include "host/same_file_guard.h"
#include "host/stored_table_note.h"

namespace {

// Without a topic it prints the overall help, otherwise the help of that command. An unknown topic
// is a usage error, not a fall back to the overall help.
void RunHelp(const Options& options) {
    if (options.topic.empty()) {
        WriteText("", OverallHelp());
        return;
    }
    const CommandEntry* c = FindCommand(options.topic);
    if (c == nullptr)
        throw HostError(kExitUsage, "help: unknown command \"" + options.topic + "\"");
    WriteText("", CommandHelp(*c));
}

// clang-format off
const OptionEntry kOptions[] = {
    {"--set", "KEY=VALUE", true, "SETTINGS",
     "one setting, after --settings, in order; 1.3 is in its unit, 1300 stored as is",
     [](Options& o, const std::string& v) { o.sets.push_back(ParseAssignment(v)); }},
    {"--settings", "FILE", false, "SETTINGS",
     "a host's settings file, applied first",
     [](Options& o, const std::string& v) { o.settingsFile = NonEmpty("--settings", v); }},
    {"--unchecked", "", false, "SETTINGS",
     "pass values outside a setting's range to the plug-in, to try its own clamps",
     [](Options& o, const std::string&) { o.unchecked = true; }},
    {"--size", "WxH", false, "",
     "the frame size in pixels; the width is even",
     [](Options& o, const std::string& v) { ParseSize(v, &o.width, &o.height); }},
    {"--frames", "N", false, "",
     "at most N frames",
     [](Options& o, const std::string& v) { o.frames = ParseCount("--frames", v); }},
    {"--input", "FILE", false, "",
     "read frames from FILE instead of standard input",
     [](Options& o, const std::string& v) { o.input = NonEmpty("--input", v); }},
    {"--output", "FILE", false, "",
     "write to FILE instead of standard output",
     [](Options& o, const std::string& v) { o.output = NonEmpty("--output", v); }},
    {"--quiet", "", false, "",
     "no progress line on standard error",
     [](Options& o, const std::string&) { o.quiet = true; }},
    {"--points", "\"X/Y ...\"", false, "",
     "the table through these key points, inputs rising, all 0..255, instead of the settings",
     [](Options& o, const std::string& v) { o.points = ParsePoints(v); }},
    {"--acv", "FILE", false, "",
     "the table through the composite curve of an image editor's curves file",
     [](Options& o, const std::string& v) { o.curvesFile = NonEmpty("--acv", v); }},
    {"--interp", "NAME", false, "",
     "between key points: pchip (monotone, the default), natural (spline) or linear",
     [](Options& o, const std::string& v) {
         o.interpolation = ParseInterpolationOption(v);
         // Kept beside the value so that an --interp naming the default can be told from no
         // --interp at all.
         o.interpolationGiven = true;
     }},
    {"--sample", "N", false, "",
     "read N frames spread over the footage instead of every frame",
     [](Options& o, const std::string& v) {
         o.sample = ParseCount("--sample", v);
         // ParseCount accepts 0, which makes no sense as a sample, so it is refused here.
         if (o.sample == 0) throw HostError(kExitUsage, "bad --sample \"0\": at least one frame");
     }},
    {"--clip", "PERCENT", false, "",
     "the share of samples left below black and above white (0.1 unless given)",
     [](Options& o, const std::string& v) { o.clipPercent = ParseClipPercent(v); }},
    {"--module", "MODULE", false, "",
     "the plug-in module that applies the suggested settings for --plot",
     [](Options& o, const std::string& v) { o.module = NonEmpty("--module", v); }},
    {"--plot", "SVG", false, "",
     "draw the luma histogram before and after the suggested settings",
     [](Options& o, const std::string& v) { o.plot = NonEmpty("--plot", v); }},
    {"--ffmpeg", "DIR", false, "",
     "the folder of ffmpeg and ffprobe, instead of the PATH",
     [](Options& o, const std::string& v) { o.ffmpegDir = NonEmpty("--ffmpeg", v); }},
    {"--at", "TIME", false, "",
     "the frame at this time, in seconds or HH:MM:SS.frac (default: the middle)",
     [](Options& o, const std::string& v) { o.at = ParseClipTime(v); }},
    {"--help", "", false, "",
     "this command's usage",
     [](Options& o, const std::string&) { o.help = true; }},
};

// The fields follow CommandEntry: name, positionals, options, required options, summary, module
// handler, plain handler, filter switch. A required option must also stand among the options, or
// Takes would not admit it, and must be a single option rather than a group, since UsageLine looks
// it up without a null test. The order of the rows is their order in the overall help.
const CommandEntry kCommands[] = {
    {"info", {"MODULE"}, {"SETTINGS"}, {},
     "the filter and its settings",
     RunInfo, nullptr, false},
    {"table", {"MODULE"}, {"--points", "--acv", "--interp", "SETTINGS"}, {},
     "the mapping, 256 lines \"input output\"",
     RunTable, nullptr, false},
    {"run", {"MODULE"}, {"--size", "--input", "--output", "--frames", "--quiet", "SETTINGS"},
     {"--size"},
     "filter raw yuyv422 frames, standard input to standard output",
     RunFrames, nullptr, true},
    {"plot", {"MODULE"}, {"--output", "--points", "--acv", "--interp", "SETTINGS"}, {"--output"},
     "the mapping as an SVG plot",
     RunPlot, nullptr, false},
    {"ini", {"MODULE"}, {"--output", "--points", "--acv", "--interp", "SETTINGS"}, {},
     "the mapping as a gamma.ini",
     RunIni, nullptr, false},
    {"bench", {"MODULE"}, {"--size", "--frames", "SETTINGS"}, {"--size"},
     "time the filter beside memcpy (200 frames unless --frames)",
     RunBench, nullptr, false},
    {"levels", {"INPUT"}, {"--size", "--sample", "--clip", "--module", "--plot", "--ffmpeg"}, {},
     "the luma levels of a clip, or of raw yuyv422 frames with --size, and settings that "
     "stretch them",
     nullptr, RunLevels, false},
    {"filter", {"MODULE", "INPUT", "OUTPUT", "[-- VIDEO-ENCODER-OPTIONS...]"},
     {"--ffmpeg", "--quiet", "SETTINGS"}, {},
     "filter a clip through ffmpeg: chroma, audio, subtitles and metadata kept; "
     "the encoder follows OUTPUT's extension (.mp4 .mov .mkv: H.264 CRF 18, .nut: FFV1)",
     RunFilter, nullptr, true},
    {"preview", {"MODULE", "INPUT"}, {"--at", "--output", "--ffmpeg", "--quiet", "SETTINGS"},
     {"--output"},
     "one frame before and after, side by side in a PNG, labelled with the settings",
     RunPreview, nullptr, true},
    {"help", {"[COMMAND]"}, {}, {},
     "every command, or one command's options",
     nullptr, RunHelp, false},
};
// clang-format on

std::string OptionUsage(const OptionEntry& o) {
    return std::string(o.name) + (o.value.empty() ? "" : " " + std::string(o.value));
}

// "  --size WxH          the frame size ..."
std::string OptionLine(const OptionEntry& o) {
    std::string left = "  " + OptionUsage(o);
    // The help text starts at column 22: "  --size WxH" is 12 characters and gets 10 spaces. A
    // left part of 22 or more gets one space, so the two never run together.
    left.resize(left.size() < 22 ? 22 : left.size() + 1, ' ');
    return left + std::string(o.help) + "\n";
}

}  // namespace

// Both spans view static tables, so they and the string views in the rows can be kept.
std::span<const CommandEntry> Commands() { return kCommands; }
std::span<const OptionEntry> OptionTable() { return kOptions; }

// The match is exact and case-sensitive. The pointer leads into the static table: callers may keep
// it and must not free it.
const CommandEntry* FindCommand(std::string_view name) {
    for (const CommandEntry& c : kCommands)
        if (c.name == name) return &c;
    return nullptr;
}

// Group names are not options: "SETTINGS" gives null, which UsageLine uses to tell a group from an
// option.
const OptionEntry* FindOption(std::string_view name) {
    for (const OptionEntry& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// "info" takes --set because it lists SETTINGS, the group of --set. An option with no group, such
// as --size, must be listed by its own name.
bool Takes(const CommandEntry& command, const OptionEntry& option) {
    if (option.name == "--help") return true;
    for (std::string_view n : command.options)
        if (n == option.name || (!option.group.empty() && n == option.group)) return true;
    return false;
}

// Puts the positionals first, then the required options bare, then the others in brackets. For
// "plot" that begins "gammahost plot MODULE --output FILE [--points" and ends with "[SETTINGS]".
std::string UsageLine(const CommandEntry& command) {
    std::string line = "gammahost " + std::string(command.name);
    std::string trailing;  // "[-- ENCODER-OPTIONS...]" comes last
    for (std::string_view p : command.positionals) {
        // Held back to the end of the line, because options written after "--" would go to the
        // encoder instead.
        if (p.rfind("[-- ", 0) == 0)
            trailing = " " + std::string(p);
        else
            line += " " + std::string(p);
    }
    for (std::string_view r : command.required) line += " " + OptionUsage(*FindOption(r));
    for (std::string_view n : command.options) {
        // Required options stand in both lists; without this test --size would appear twice for
        // "run", once bare and once in brackets.
        bool required = false;
        for (std::string_view r : command.required) required = required || r == n;
        if (required) continue;
        const OptionEntry* o = FindOption(n);
        // A group has no entry of its own and is shown by its name, as "[SETTINGS]".
        line += " [" + (o ? OptionUsage(*o) : std::string(n)) + "]";
    }
    return line + trailing;
}

// Options appear in the order of the option table, not of the command's list, and a group is
// spelled out as its single options.
std::string CommandHelp(const CommandEntry& command) {
    std::string out = "usage: " + UsageLine(command) + "\n" + std::string(command.summary) + "\n";
    bool any = false;
    for (const OptionEntry& o : kOptions) {
        // Every command takes --help, so it is left out here; otherwise even "help", which lists
        // no options, would get an "options:" heading.
        if (o.name == "--help" || !Takes(command, o)) continue;
        if (!any) out += "options:\n";
        any = true;
        out += OptionLine(o);
    }
    return out;
}

std::string OverallHelp() {
    std::string out = "usage: gammahost COMMAND ... (gammahost help COMMAND for its options)\n";
    for (const CommandEntry& c : kCommands) {
        out += "  " + UsageLine(c) + "\n      " + std::string(c.summary) + "\n";
    }
    out += "SETTINGS:\n";
    for (const OptionEntry& o : kOptions) {
        // Only the SETTINGS options are explained here, as usage lines show them just as a group
        // name; the help of a single command explains its others.
        if (o.group != "SETTINGS") continue;
        out += OptionLine(o);
    }
    out += "gammahost --version prints the version.\n";
    return out;
}

// The caller owns the host. If a step throws, the host is destroyed on the way out and no
// half-prepared one is returned.
std::unique_ptr<PluginHost> OpenModule(const Options& options) {
    auto host = std::make_unique<PluginHost>(options.module);
    // This comes before the settings so that a setting for the same switch has the last word.
    if (options.command->switchesFilterOn) host->SetEnabled(true);
    // These notes are printed even with --quiet, which is not looked at here.
    for (const std::string& note : ApplySettings(*host, options))
        PrintError("gammahost: note: " + note);
    // A negative row means the module has no such setting, and Value must not be asked for it.
    const int stored = host->FindRow("bUseStoredTable");
    if (stored >= 0 && host->Value(stored) != 0) {
        for (const std::string& line : ExplainStoredTable()) PrintError("gammahost: " + line);
    }
    // Before the first frame the table must be derived: until then it is
    // all zero.
    host->Refresh();
    return host;
}

void RunCommand(const Options& options) {
    const CommandEntry& c = *options.command;
    // Comes before any handler or module load, so a clash of files is refused before the command
    // has done anything.
    RefuseSameFiles(options);
    // The plain handler is tried first and the other is then called without a test, so a row must
    // set one of them.
    if (c.plain != nullptr) {
        c.plain(options);
        return;
    }
    // The host lives until the handler returns; a handler must not keep a reference to it.
    const std::unique_ptr<PluginHost> host = OpenModule(options);
    c.withModule(*host, options);
}
