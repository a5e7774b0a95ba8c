/*
 * Two constant tables hold the command line as data: one row an option, one row a command. An
 * option row carries its help text and a function that parses the value into Options; a command
 * row lists options, groups, rules and file roles by name and points at its handler. The parser,
 * help and dispatch reach the rows through the lookups at the end. Names are plain strings matched
 * at run time, so renaming an option means changing its row, the command rows and the rules
 * together. The command rows copy kKeyPointRules as they are built, so the rules must stay defined
 * above them.
 */
#include "host/cli/command_table.h"

#include "host/cli/help.h"
#include "host/cli/option_values.h"
#include "host/commands/commands.h"
#include "host/system/host_error.h"

namespace {

// The key-point options give the whole table, so they rule out each other
// and the curve settings.
const std::vector<OptionRule> kKeyPointRules = {
    {OptionRule::kExcludes,
     "--points",
     {"--acv"},
     "--points and --acv each give the whole table; use one"},
    {OptionRule::kExcludes,
     "--points",
     {"SETTINGS"},
     "--points gives the whole table; the curve settings (--set, --settings) do not apply"},
    {OptionRule::kExcludes,
     "--acv",
     {"SETTINGS"},
     "--acv gives the whole table; the curve settings (--set, --settings) do not apply"},
    {OptionRule::kNeeds, "--interp", {"--points", "--acv"}, "--interp goes with --points or --acv"},
};

// -y and -n, which cannot both be given.
void SetReplace(Options& o, Replace replace) {
    // kAsk counts as no answer yet, so the first of the two flags passes. With kYes stored, a
    // later -n differs from it and is refused, in whichever order the two come; the same answer
    // again passes here.
    if (o.replace != Replace::kAsk && o.replace != replace)
        throw HostError(kExitUsage, "-y and -n: give one");
    o.replace = replace;
}

// The handlers, as the table calls them.
template <void (*Run)(PluginHost&, const Options&)>
void WithModule(PluginHost* host, const Options& options) {
    // The pointer is dereferenced unchecked, so a row that uses WithModule must also say kLoaded.
    // RunCommand passes null for a kNone row and an opened host for a kLoaded one.
    Run(*host, options);
}
// The counterpart for rows marked kNone: it drops the pointer, which is null there. The handler is
// a template argument rather than a captured value, so each instance is an ordinary function that
// fits the CommandHandler pointer in the row.
template <void (*Run)(const Options&)>
void Plain(PluginHost*, const Options& options) {
    Run(options);
}

using enum FileRole;
// Bare names for the rows' module column, to go with the FileRole names brought in just above.
constexpr ModuleUse kLoaded = ModuleUse::kLoaded, kNone = ModuleUse::kNone;

// clang-format off
const OptionEntry kOptions[] = {
    {"--set", "KEY=VALUE", true, "SETTINGS",
     "one setting, after --settings, in order; 1.3 is in its unit, 1300 stored as is",
     [](Options& o, const std::string& v) { o.settings.sets.push_back(ParseAssignment(v)); }},
    {"--settings", "FILE", false, "SETTINGS",
     "a host's settings file, applied first",
     [](Options& o, const std::string& v) { o.settings.file = NonEmpty("--settings", v); }},
    {"--unchecked", "", false, "SETTINGS",
     "pass values outside a setting's range to the plug-in, to try its own clamps",
     [](Options& o, const std::string&) { o.settings.unchecked = true; }},
    {"--size", "WxH", false, "",
     "the frame size in pixels; the width is even",
     [](Options& o, const std::string& v) { ParseSize(v, &o.width, &o.height); }},
    {"--frames", "N", false, "",
     "at most N frames",
     [](Options& o, const std::string& v) { o.frames = ParseCount("--frames", v); },
     "every frame"},
    {"--input", "FILE", false, "",
     "read frames from FILE",
     [](Options& o, const std::string& v) { o.input = NonEmpty("--input", v); },
     "standard input"},
    {"--output", "FILE", false, "",
     "write to FILE",
     [](Options& o, const std::string& v) { o.output = NonEmpty("--output", v); },
     "standard output"},
    {"--quiet", "", false, "",
     "errors and warnings only: no notes, progress line or summary on standard error",
     [](Options& o, const std::string&) { o.quiet = true; }},
    {"--points", "\"X/Y ...\"", false, "",
     "the table through these key points (spaces or commas between), inputs rising, all 0..255, "
     "instead of the settings",
     [](Options& o, const std::string& v) { o.points = ParsePoints(v); }},
    {"--acv", "FILE", false, "",
     "the table through the composite curve of an image editor's curves file",
     [](Options& o, const std::string& v) { o.curvesFile = NonEmpty("--acv", v); }},
    {"--interp", "NAME", false, "",
     "between key points: pchip (monotone), natural (spline) or linear",
     [](Options& o, const std::string& v) {
         // An unknown name throws inside the parser, so the flag below is set only once a valid
         // method has been stored.
         o.interpolation = ParseInterpolationOption(v);
         // The method alone cannot show whether the user chose it, and what holds without the
         // option depends on the source of the points: pchip for --points, natural for --acv. The
         // flag keeps a chosen method apart from one that was never named.
         o.interpolationGiven = true;
     },
     "pchip with --points, natural with --acv"},
    {"--range", "RANGE", false, "",
     "video (or tv): the table scaled into 16..235, where a player shows black and white on video-range "
     "footage; full (or pc): as drawn, black at 0 and white at 255; in any case",
     [](Options& o, const std::string& v) { o.range = ParseRangeOption(v); },
     "full"},
    {"--sample", "N", false, "",
     "read N frames spread over the footage",
     [](Options& o, const std::string& v) {
         // ParseCount takes zero as a valid count, as --frames 0 shows, so a sample of no frames
         // has to be refused separately.
         o.sample = ParseCount("--sample", v);
         if (o.sample == 0) throw HostError(kExitUsage, "bad --sample \"0\": at least one frame");
     },
     "every frame"},
    {"--clip", "PERCENT", false, "",
     "the share of samples left below black and above white",
     [](Options& o, const std::string& v) { o.clipPercent = ParseClipPercent(v); },
     "0.1"},
    {"--whole-frame", "", false, "",
     "count the whole frame, constant borders (letterbox, pillarbox) too",
     [](Options& o, const std::string&) { o.wholeFrame = true; }},
    {"--module", "FILE", false, "",
     "the plug-in module to load (levels: with --plot, the one whose table under the suggested "
     "settings the plot shows)",
     [](Options& o, const std::string& v) { o.module = NonEmpty("--module", v); },
     "the one installed with gammahost"},
    {"--plot", "SVG", false, "",
     "draw the luma histogram as an SVG, and with --module after the suggested settings too",
     [](Options& o, const std::string& v) { o.plot = NonEmpty("--plot", v); }},
    {"--ffmpeg", "DIR", false, "",
     "the folder of ffmpeg and ffprobe",
     [](Options& o, const std::string& v) { o.ffmpegDir = NonEmpty("--ffmpeg", v); },
     "the PATH"},
    {"--at", "TIME", false, "",
     "the frame at this time, in seconds (12.5 or 12.5s) or HH:MM:SS.frac",
     [](Options& o, const std::string& v) { o.at = ParseClipTime(v); },
     "the middle"},
    {"--strict", "", false, "",
     "fail (exit 1, OUTPUT kept) when ffmpeg reports decode errors, instead of keeping the frames it decoded",
     [](Options& o, const std::string&) { o.strict = true; }},
    {"--output-dir", "DIR", false, "",
     "where the outputs go, each under its input's relative path and name (a folder named gives "
     "the paths inside it, a relative path its own, any other path its name alone)",
     [](Options& o, const std::string& v) { o.outputDir = NonEmpty("--output-dir", v); }},
    {"--recursive", "", false, "",
     "go into the subfolders of a folder named",
     [](Options& o, const std::string&) { o.recursive = true; }},
    {"--inputs-from", "FILE", false, "",
     "the inputs, one path a line (\"-\": standard input), after any named",
     [](Options& o, const std::string& v) { o.inputsFrom = NonEmpty("--inputs-from", v); }},
    {"--format", "EXT", false, "",
     "the outputs' container by its extension (mkv, mp4, mov, nut)",
     [](Options& o, const std::string& v) { o.format = ParseFormat(v); },
     "each input's own"},
    {"--jobs", "N", false, "",
     "N clips at once",
     [](Options& o, const std::string& v) { o.jobs = ParseJobs(v); },
     "one a core this run may use (its affinity mask: taskset, start /affinity)"},
    {"--report", "FILE", false, "",
     "a line of JSON a clip (input, output, result, frames, duration, seconds, reason), added to "
     "FILE as each clip ends",
     [](Options& o, const std::string& v) { o.report = NonEmpty("--report", v); }},
    {"--shard", "K/N", false, "",
     "only every N-th clip from the K-th, in the byte order of their relative paths: N runs "
     "(an array job's tasks) share the clips, each once",
     [](Options& o, const std::string& v) { ParseShard(v, &o.shard, &o.shards); },
     "every clip"},
    {"-y", "", false, "",
     "replace an output file that exists already (batch: make again an output that is there, "
     "which is otherwise taken as done and skipped, as each is put in place only when whole)",
     [](Options& o, const std::string&) { SetReplace(o, Replace::kYes); },
     "asked on a terminal, else refused"},
    {"-n", "", false, "",
     "never replace an output file that exists already",
     [](Options& o, const std::string&) { SetReplace(o, Replace::kNo); }},
    {"--help", "", false, "",
     "this command's usage",
     [](Options& o, const std::string&) { o.help = true; }},
};

// Designated initializers must follow the order of the fields in CommandEntry; a field left out
// keeps its default there, such as an empty list, false or kNone. The row order is the order in
// which the overall help prints the commands. An entry in .defaults is only wording for
// AbsentMeaning: the "200" of bench is not stored in Options by this table. The levels row says
// kNone although it takes --module, so RunCommand neither looks for an installed module nor opens
// one for it. A file role left out of .reads or .writes is one RolesOf does not compare, as with
// the inputs and outputs of batch.
const CommandEntry kCommands[] = {
    {.name = "info", .options = {"--module", "--quiet", "SETTINGS"},
     .reads = {kModule, kSettings}, .writes = {kOutput},
     .moduleOperand = true,
     .summary = "the filter and its settings",
     .module = kLoaded, .run = WithModule<RunInfo>},
    {.name = "table",
     .options = {"--module", "--points", "--acv", "--interp", "--range", "--quiet", "SETTINGS"},
     .rules = kKeyPointRules,
     .reads = {kModule, kSettings, kCurves}, .writes = {kOutput},
     .moduleOperand = true,
     .summary = "the mapping, 256 lines \"input output\"",
     .module = kLoaded, .run = WithModule<RunTable>},
    {.name = "run",
     .options = {"--module", "--size", "--input", "--output", "--frames", "--quiet", "SETTINGS", "-y", "-n"},
     .required = {"--size"},
     .reads = {kModule, kSettings, kInput}, .writes = {kOutput}, .defaultsToStandardInput = true,
     .moduleOperand = true,
     .summary = "filter raw yuyv422 frames, standard input to standard output",
     .module = kLoaded, .run = WithModule<RunFrames>, .switchesFilterOn = true},
    {.name = "plot",
     .options = {"--module", "--output", "--points", "--acv", "--interp", "--range", "--quiet", "SETTINGS", "-y", "-n"},
     .required = {"--output"},
     .rules = kKeyPointRules,
     .reads = {kModule, kSettings, kCurves}, .writes = {kOutput},
     .moduleOperand = true,
     .summary = "the mapping as an SVG plot",
     .module = kLoaded, .run = WithModule<RunPlot>},
    {.name = "ini",
     .options = {"--module", "--output", "--points", "--acv", "--interp", "--range", "--quiet", "SETTINGS", "-y", "-n"},
     .rules = kKeyPointRules,
     .reads = {kModule, kSettings, kCurves}, .writes = {kOutput},
     .moduleOperand = true,
     .summary = "the mapping as a gamma.ini",
     .module = kLoaded, .run = WithModule<RunIni>},
    {.name = "bench", .options = {"--module", "--size", "--frames", "--quiet", "SETTINGS"},
     .required = {"--size"}, .defaults = {{"--frames", "200"}},
     .reads = {kModule, kSettings}, .writes = {kOutput},
     .moduleOperand = true,
     .summary = "time the filter beside memcpy",
     .module = kLoaded, .run = WithModule<RunBench>},
    {.name = "levels", .positionals = {"INPUT"},
     .options = {"--size", "--sample", "--clip", "--whole-frame", "--module", "--plot", "--ffmpeg", "--quiet", "-y", "-n"},
     .rules = {{OptionRule::kNeeds, "--module", {"--plot"}, "levels: --module goes with --plot"}},
     .defaults = {{"--module", "no module"}},
     .reads = {kInput, kModule}, .writes = {kOutput, kPlot},
     .summary = "the luma levels of a clip, or of raw yuyv422 frames with --size, and settings that "
                "stretch them",
     .module = kNone, .run = Plain<RunLevels>},
    {.name = "filter", .positionals = {"INPUT", "OUTPUT"},
     .options = {"--module", "--points", "--acv", "--interp", "--range", "--ffmpeg", "--strict", "--quiet", "SETTINGS", "-y", "-n"},
     .rules = kKeyPointRules,
     .reads = {kModule, kSettings, kInput, kCurves}, .writes = {kOutput}, .encoderOptions = true,
     .moduleOperand = true,
     .summary = "filter a clip through ffmpeg: chroma, audio, subtitles and metadata kept; "
                "the encoder follows OUTPUT's extension (.mp4 .mov .mkv: H.264 CRF 18, .nut: FFV1)",
     .module = kLoaded, .run = WithModule<RunFilter>, .switchesFilterOn = true},
    {.name = "batch", .positionals = {"[INPUT...]"},
     .options = {"--output-dir", "--recursive", "--inputs-from", "--format", "--jobs", "--report",
                 "--shard", "-y", "--module", "--points", "--acv", "--interp", "--range", "--ffmpeg", "--strict",
                 "--quiet", "SETTINGS"},
     .required = {"--output-dir"},
     .rules = kKeyPointRules,
     .reads = {kModule, kSettings, kCurves}, .encoderOptions = true,
     .summary = "filter many clips, files or folders, each as filter does it, several at once, "
                "into --output-dir; an output already there is taken as done, so a rerun does "
                "only what is left; exit 1 when any clip failed",
     .module = kLoaded, .run = WithModule<RunBatch>, .switchesFilterOn = true},
    {.name = "preview", .positionals = {"INPUT"},
     .options = {"--module", "--at", "--output", "--points", "--acv", "--interp", "--range", "--ffmpeg", "--quiet",
                 "SETTINGS", "-y", "-n"},
     .required = {"--output"},
     .rules = kKeyPointRules,
     .reads = {kModule, kSettings, kInput, kCurves}, .writes = {kOutput},
     .moduleOperand = true,
     .summary = "one frame before and after, side by side in a PNG, labelled with the settings or "
                "the table",
     .module = kLoaded, .run = WithModule<RunPreview>, .switchesFilterOn = true},
    {.name = "help", .positionals = {"[COMMAND]"}, .options = {"--quiet"},
     .writes = {kOutput},
     .summary = "every command, or one command's options",
     .module = kNone, .run = Plain<RunHelp>},
};
// clang-format on

}  // namespace

// The span looks into a static array, so callers own nothing, and pointers to its rows stay good
// while the program runs. The rows hold vectors filled during start-up, so initializers of globals
// in other source files must not rely on them.
std::span<const CommandEntry> Commands() { return kCommands; }
// The order here decides the order of the option lines in the help of a command; the order inside
// a command's own list affects only its usage line.
std::span<const OptionEntry> OptionTable() { return kOptions; }

// The match is exact and minds case: "run" finds its row, "Run" and "ru" find none. The result
// points into the table and must not be freed.
const CommandEntry* FindCommand(std::string_view name) {
    for (const CommandEntry& c : kCommands)
        if (c.name == name) return &c;
    // An unknown name is reported by null rather than by a throw, so the caller words the error;
    // RunHelp makes it a usage error that quotes the topic.
    return nullptr;
}

// Only option names are found, not groups. "SETTINGS" gives null, and UsageLine depends on that to
// print a group by its bare name, so no option may be given the name of a group.
const OptionEntry* FindOption(std::string_view name) {
    // The first match wins, so a second row with the same name would never be reached from here.
    for (const OptionEntry& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// Unlike Takes, this compares names alone and knows nothing of groups. An entry in a command's
// required list must therefore be the name of an option; UsageLine also looks each one up and uses
// the result without a null check.
bool Requires(const CommandEntry& command, const OptionEntry& option) {
    for (std::string_view r : command.required)
        if (r == option.name) return true;
    return false;
}

// The answer goes from the particular to the general: required, then the command's own wording,
// then the option's. For --output, plot requires it and gets an empty text, while ini gets
// "standard output".
std::string_view AbsentMeaning(const CommandEntry& command, const OptionEntry& option) {
    // A required option has no absent case, so the general wording must not show through;
    // OptionLine prints "(required)" for it instead.
    if (Requires(command, option)) return {};
    // The command's wording comes before the option's. For --frames, bench answers "200" and run
    // falls through to "every frame"; for --module, levels answers "no module" in place of the
    // installed one.
    for (const OptionDefault& d : command.defaults)
        if (d.option == option.name) return d.absent;
    // This can be empty as well, as for --quiet, and then the help line says nothing about leaving
    // the option out.
    return option.absent;
}

// An option is taken when the command lists its name or its group. The run row lists "SETTINGS",
// which lets in --set, --settings and --unchecked without naming them; the help row lists only
// --quiet, so those three are refused there.
bool Takes(const CommandEntry& command, const OptionEntry& option) {
    // No command row lists --help, so it is let in here for all of them. CommandHelp has to skip
    // it by name for the same reason.
    if (option.name == "--help") return true;
    // Options outside a group have an empty group text. The emptiness test keeps that from
    // counting as a group name, so they match by their own name alone.
    for (std::string_view n : command.options)
        if (n == option.name || (!option.group.empty() && n == option.group)) return true;
    return false;
}
