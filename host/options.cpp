#include "host/options.h"

#include "host/host_error.h"

const char kUsage[] =
    "usage: gammahost COMMAND MODULE [OPTIONS]\n"
    "  info  MODULE [SETTINGS]                  the filter and its settings\n"
    "  table MODULE [SETTINGS]                  the mapping, 256 lines \"input output\"\n"
    "  run   MODULE --size WxH [SETTINGS] [--input FILE] [--output FILE] [--frames N]\n"
    "                                           filter raw yuyv422 frames (stdin to stdout)\n"
    "  plot  MODULE [SETTINGS] --output FILE.svg  the mapping as an SVG plot\n"
    "  ini   MODULE [SETTINGS] [--output FILE]  the mapping as a gamma.ini\n"
    "  bench MODULE --size WxH [--frames N] [SETTINGS]\n"
    "                                           time the filter beside memcpy\n"
    "SETTINGS: --settings FILE (a host's settings file, applied first)\n"
    "          --set KEY=VALUE (repeatable, in order; 1300 is stored as is, 1.3 is scaled)\n";

namespace {

constexpr int kMaxDimension = 16384;

[[noreturn]] void Usage(const std::string& message) { throw HostError(kExitUsage, message); }

int ParseDimension(const std::string& text, const std::string& whole) {
    if (text.empty() || text.size() > 9)
        Usage("bad --size \"" + whole + "\": expected WIDTHxHEIGHT");
    int v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') Usage("bad --size \"" + whole + "\": expected WIDTHxHEIGHT");
        v = v * 10 + (c - '0');
    }
    return v;
}

void ParseSize(const std::string& text, Options& o) {
    const auto x = text.find('x');
    if (x == std::string::npos) Usage("bad --size \"" + text + "\": expected WIDTHxHEIGHT");
    o.width = ParseDimension(text.substr(0, x), text);
    o.height = ParseDimension(text.substr(x + 1), text);
    if (o.width == 0 || o.height == 0)
        Usage("bad --size \"" + text + "\": width and height must not be zero");
    if (o.width % 2 != 0) Usage("bad --size \"" + text + "\": 4:2:2 frames need an even width");
    if (o.width > kMaxDimension || o.height > kMaxDimension)
        Usage("bad --size \"" + text + "\": too large (at most " + std::to_string(kMaxDimension) +
              " each way)");
}

std::int64_t ParseFrames(const std::string& text) {
    if (text.empty() || text.size() > 12) Usage("bad --frames \"" + text + "\": expected a count");
    std::int64_t v = 0;
    for (char c : text) {
        if (c < '0' || c > '9') Usage("bad --frames \"" + text + "\": expected a count");
        v = v * 10 + (c - '0');
    }
    return v;
}

}  // namespace

Options ParseOptions(const std::vector<std::string>& args) {
    if (args.empty()) Usage("no command given");
    Options o;
    o.command = args[0];
    const std::string& c = o.command;
    if (c != "info" && c != "table" && c != "run" && c != "plot" && c != "ini" && c != "bench")
        Usage("unknown command \"" + c + "\"");
    if (args.size() < 2 || args[1].empty() || args[1].rfind("--", 0) == 0)
        Usage(c + ": no MODULE given");
    o.module = args[1];

    const bool sized = c == "run" || c == "bench";
    for (std::size_t i = 2; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto next = [&]() -> const std::string& {
            if (i + 1 >= args.size()) Usage(c + ": " + a + " needs a value");
            return args[++i];
        };
        if (a == "--set") {
            const std::string& kv = next();
            const auto eq = kv.find('=');
            if (eq == std::string::npos || eq == 0)
                Usage("bad --set \"" + kv + "\": expected KEY=VALUE");
            o.sets.push_back({kv.substr(0, eq), kv.substr(eq + 1)});
        } else if (a == "--settings") {
            o.settingsFile = next();
            if (o.settingsFile.empty()) Usage("--settings needs a file name");
        } else if (a == "--size" && sized) {
            ParseSize(next(), o);
        } else if (a == "--frames" && sized) {
            o.frames = ParseFrames(next());
        } else if (a == "--input" && c == "run") {
            o.input = next();
            if (o.input.empty()) Usage("--input needs a file name");
        } else if (a == "--output" && (c == "run" || c == "plot" || c == "ini")) {
            o.output = next();
            if (o.output.empty()) Usage("--output needs a file name");
        } else {
            Usage(c + ": unexpected argument \"" + a + "\"");
        }
    }
    if (sized && o.width == 0) Usage(c + ": --size WxH is required");
    if (c == "plot" && o.output.empty()) Usage("plot: --output FILE.svg is required");
    return o;
}
