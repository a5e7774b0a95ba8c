// gammahost batch: many clips, each through `gammahost filter` run as a
// child of its own. The module is a flat library with state of its own,
// so one loaded module cannot filter two clips at once; a process a clip
// gives each its module, keeps every behaviour of filter (the staged write,
// the checks, the notes) and works the same on Windows. This process only
// starts the children, reads what they say and keeps the count.
#include <algorithm>
#include <chrono>
#include <deque>
#include <memory>
#include <mutex>
#include <thread>

#include "host/commands/batch_inputs.h"
#include "host/commands/batch_report.h"
#include "host/commands/commands.h"
#include "host/system/child_process.h"
#include "host/system/console.h"
#include "host/system/environment.h"
#include "host/system/file_identity.h"
#include "host/system/files.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"

namespace {

using Clock = std::chrono::steady_clock;

double SecondsSince(Clock::time_point start) {
    return std::chrono::duration<double>(Clock::now() - start).count();
}

// The options that are batch's own; every other one goes on to filter.
bool BatchOwn(const std::string& name) {
    // --module is here because ChildArguments passes it itself from o_.module. An option of
    // batch's own that is missing from this list would be handed to every child.
    for (const char* own : {"--output-dir", "--recursive", "--inputs-from", "--format", "--jobs",
                            "--report", "--shard", "--module"})
        if (name == own) return true;
    return false;
}

// Clips at once when --jobs is not given: one a core this run may use. A
// clip alone leaves cores idle (its encoder's threads rarely fill them); at
// one a core they are full, and the batch benchmark found no count between
// that did better.
int DefaultJobs(int cores) { return cores; }

// Rounds to whole seconds before splitting them, so 59.6 gives "1:00" and not "0:60"; 3725 gives
// "1:02:05".
std::string Clock2(double seconds) {
    const long s = static_cast<long>(seconds + 0.5);
    char text[32];
    if (s >= 3600)
        std::snprintf(text, sizeof text, "%ld:%02ld:%02ld", s / 3600, s / 60 % 60, s % 60);
    else
        std::snprintf(text, sizeof text, "%ld:%02ld", s / 60, s % 60);
    return text;
}

// What one child has said so far, from the thread that reads its
// standard error.
struct ChildLines {
    std::mutex lock;
    std::deque<std::string> lines;
};

// One clip being started or run. Only those whose child was launched enter running_, so code that
// walks running_ uses child without a test.
struct Running {
    // Points into Batch::clips_, which is const and so never moves its elements.
    const BatchClip* clip;
    Clock::time_point start = Clock::now();
    std::shared_ptr<ChildLines> said = std::make_shared<ChildLines>();
    std::unique_ptr<ChildProcess> child;
    std::int64_t frames = 0, total = -1;
    double duration = -1;
    std::string reason;  // the child's last error line
};

// Runs the clips from one thread: Run keeps up to jobs_ children going, Drain turns what they said
// into messages and counts, and Finish settles each ended one as written or failed. The children's
// reading callbacks touch nothing here but their own ChildLines.
class Batch {
  public:
    Batch(const Options& o, std::vector<BatchClip> clips, int jobs)
        : o_(o), clips_(std::move(clips)), jobs_(jobs), report_(o.report) {}

    void Run();

  private:
    bool StartNext();
    void Start(const BatchClip& clip);
    void Drain(Running& r);
    void Finish(Running& r, int status);
    void Record(const BatchClip& clip, const std::string& result, const Running* r,
                const std::string& reason);
    void ShowStatus();
    void EndInterrupted();
    std::vector<std::string> ChildArguments(const BatchClip& clip) const;

    const Options& o_;
    const std::vector<BatchClip> clips_;
    const int jobs_;
    BatchReport report_;
    std::string program_ = ProgramPath();
    std::size_t next_ = 0;
    std::vector<std::unique_ptr<Running>> running_;
    int written_ = 0, skipped_ = 0, failed_ = 0;
    // framesDone_ sums the frames reported by all clips. framesKnown_ sums the totals of the
    // clipsKnown_ clips that announced one, and framesKnown_ / clipsKnown_ is the average length
    // ShowStatus uses.
    std::int64_t framesDone_ = 0, framesKnown_ = 0;
    int clipsKnown_ = 0;
    std::vector<std::string> failures_;
    // shown_ starts a second back so that the first ShowStatus passes its 250 ms limit at once. It
    // is computed from start_, which must therefore stay declared before it.
    Clock::time_point start_ = Clock::now(), shown_ = start_ - std::chrono::seconds(1);
    StatusLine status_;
};

std::vector<std::string> Batch::ChildArguments(const BatchClip& clip) const {
    std::vector<std::string> args = {program_,    "filter",   clip.input,
                                     clip.output, "--module", o_.module};
    // Given "--jobs 4 -y", the child gets only "-y". A flag adds no value, or the child would see
    // an extra argument.
    for (const Options::GivenOption& g : o_.given) {
        if (BatchOwn(g.name)) continue;
        args.push_back(g.name);
        if (g.takesValue) args.push_back(g.value);
    }
    if (!o_.encoderOptions.empty()) {
        args.push_back("--");
        args.insert(args.end(), o_.encoderOptions.begin(), o_.encoderOptions.end());
    }
    return args;
}

void Batch::Record(const BatchClip& clip, const std::string& result, const Running* r,
                   const std::string& reason) {
    ClipOutcome outcome;
    outcome.input = clip.input;
    outcome.output = clip.output;
    outcome.result = result;
    outcome.reason = reason;
    // A skipped clip has no Running, so its counts and times stay at the defaults of ClipOutcome.
    if (r != nullptr) {
        outcome.frames = r->frames;
        outcome.duration = r->duration;
        outcome.seconds = SecondsSince(r->start);
    }
    report_.Add(outcome);
}

// An output that is there is taken as done (every output is put in place
// only when whole), unless -y.
bool Batch::StartNext() {
    // True means a clip was taken, not that a child runs: when Start fails, the failure is already
    // recorded and Run simply asks again. Skipped clips are passed over within one call.
    while (next_ < clips_.size()) {
        const BatchClip& clip = clips_[next_++];
        if (o_.replace != Replace::kYes &&
            IdentifyPath(clip.output).kind != FileIdentity::kMissing) {
            ++skipped_;
            Record(clip, "skipped", nullptr, "already there");
            continue;
        }
        Start(clip);
        return true;
    }
    return false;
}

// A folder that cannot be made or a child that cannot be launched fails this clip alone, through
// Finish, and the batch goes on.
void Batch::Start(const BatchClip& clip) {
    auto r = std::make_unique<Running>();
    r->clip = &clip;
    const auto slash = clip.output.find_last_of(std::string("/") + kDirectorySeparator);
    std::string why;
    // A slash at index 0 is the root, as in "/a.mp4", and there is no folder to make.
    if (slash != std::string::npos && slash > 0 &&
        !MakeFolders(clip.output.substr(0, slash), &why)) {
        r->reason = "cannot make the folder of " + clip.output + ": " + why;
        Finish(*r, kExitData);
        return;
    }
    // The callback holds a share of the lines and not a reference to the Running, so the lines
    // live as long as either side needs them.
    std::shared_ptr<ChildLines> said = r->said;
    try {
        r->child =
            std::make_unique<ChildProcess>(program_, ChildArguments(clip), ChildProcess::kNoPipes,
                                           [said](const std::string& line) {
                                               const std::lock_guard<std::mutex> held(said->lock);
                                               said->lines.push_back(line);
                                           });
    } catch (const HostError& e) {
        StopIfInterrupted();
        r->reason = e.what();
        Finish(*r, kExitData);
        return;
    }
    running_.push_back(std::move(r));
}

// The child's lines, its name before each; its counts kept.
void Batch::Drain(Running& r) {
    // The swap empties the shared queue in one step, so the child's reader is not held up while
    // the lines are printed.
    std::deque<std::string> lines;
    {
        const std::lock_guard<std::mutex> held(r.said->lock);
        lines.swap(r.said->lines);
    }
    const std::string name = r.clip->relative;
    constexpr std::string_view kOurs = "gammahost: ", kNote = "note: ", kWarning = "warning: ",
                               kProgress = "progress ";
    for (const std::string& line : lines) {
        if (!line.starts_with(kOurs)) {
            if (line.starts_with("usage: ")) continue;
            // For a line of blanks find_first_not_of gives npos, which substr would refuse; the
            // smaller of it and the size gives an empty rest.
            const std::string more =
                line.substr(std::min(line.find_first_not_of(' '), line.size()));
            ErrorLine("  " + name + ": " + more);
            // An error that ends in ':' goes on in these lines; its first is the reason's end.
            if (!r.reason.empty() && r.reason.back() == ':') r.reason += " " + more;
            continue;
        }
        const std::string text = line.substr(kOurs.size());
        if (text.starts_with(kProgress)) {
            long long done = 0, total = -1;
            double seconds = -1;
            // "progress 120 300 12.5" means 120 frames done of 300 and a duration of 12.5. A line
            // without all three numbers is dropped and changes no count.
            if (std::sscanf(text.c_str() + kProgress.size(), "%lld %lld %lf", &done, &total,
                            &seconds) == 3) {
                // The child reports a running count, so only the growth is added: from 100 to 120
                // adds 20.
                framesDone_ += done - r.frames;
                r.frames = done;
                // A total is counted once per clip. While it is reported as negative r.total stays
                // negative, so a positive one can still be counted later.
                if (r.total < 0 && total > 0) {
                    framesKnown_ += total;
                    ++clipsKnown_;
                }
                r.total = total;
                r.duration = seconds;
            }
        } else if (text.starts_with(kNote)) {
            Note(name + ": " + text.substr(kNote.size()));
        } else if (text.starts_with(kWarning)) {
            Warn(name + ": " + text.substr(kWarning.size()));
        } else {
            // A summary, which a quiet child leaves out, or its error.
            r.reason = text;
            ErrorLine("gammahost: " + name + ": " + text);
        }
    }
}

// Settles one clip by its status: reason, which may hold a child's summary, is ignored on success.
// r.child is null when Start failed before a child was launched.
void Batch::Finish(Running& r, int status) {
    // Run drained before it saw the child ended; lines said in between, possibly the error itself,
    // are picked up here.
    if (r.child) Drain(r);
    if (status == 0) {
        ++written_;
        Record(*r.clip, "written", &r, "");
        return;
    }
    ++failed_;
    std::string reason = r.reason;
    // A status of 128 or more from a child is read as a signal, so 137 gives "ended by signal 9",
    // and replaces the last line the child said, which need not be the cause. Other failures keep
    // that line if there is one.
    if (reason.empty() || (r.child && status >= 128))
        reason = status >= 128 ? "ended by signal " + std::to_string(status - 128)
                               : "exit code " + std::to_string(status);
    failures_.push_back(r.clip->relative + ": " + reason);
    Record(*r.clip, "failed", &r, reason);
}

void Batch::ShowStatus() {
    // As often as a progress line is redrawn.
    if (!status_.shown() || Clock::now() - shown_ < std::chrono::milliseconds(250)) return;
    shown_ = Clock::now();
    const double elapsed = SecondsSince(start_);
    const int ended = written_ + skipped_ + failed_;
    std::string text = std::to_string(ended) + " of " +
                       CountOf(static_cast<int>(clips_.size()), "clip") + " done" +
                       (failed_ ? " (" + std::to_string(failed_) + " failed)" : "") + ", " +
                       CountOf(framesDone_, "frame") + ", " + Clock2(elapsed);
    // The clips not yet started are taken to be as long as those known.
    std::size_t unknown = clips_.size() - next_;
    for (const auto& r : running_) unknown += r->total < 0 ? 1 : 0;
    if (clipsKnown_ > 0 && framesDone_ > 0) {
        // With ten clips, three known to hold 900 frames together, the average is 300 and the
        // other seven add 2100. If 600 are done, 2400 are left; 600 in 60 seconds is 10 a second,
        // so "4:00" is shown.
        const double perClip = static_cast<double>(framesKnown_) / clipsKnown_;
        const double left = framesKnown_ + perClip * static_cast<double>(unknown) -
                            static_cast<double>(framesDone_);
        const double rate = framesDone_ / elapsed;
        text += ", about " + Clock2(left > 0 ? left / rate : 0) + " left";
    }
    status_.Show(text);
}

// The children have been ended by the interrupt; what they were writing
// is removed: each stages its output beside it under its own process id.
void Batch::EndInterrupted() {
    std::vector<std::pair<const BatchClip*, long>> unfinished;
    // The ids are taken down now, as running_ and its children are gone by the time the files are
    // looked for.
    for (auto& r : running_) unfinished.emplace_back(r->clip, r->child->Id());
    for (auto& r : running_) r->child->Kill();
    for (auto& r : running_) {
        r->child->Kill();
        Drain(*r);
        Record(*r->clip, "interrupted", r.get(), "interrupted");
    }
    running_.clear();  // each child waited for
    for (const auto& [clip, id] : unfinished) {
        const std::string& out = clip->output;
        const auto slash = out.find_last_of(std::string("/") + kDirectorySeparator);
        const std::string folder = slash == std::string::npos ? "." : out.substr(0, slash);
        const std::string name = slash == std::string::npos ? out : out.substr(slash + 1);
        const std::string tag = ".gammahost-" + std::to_string(id);
        std::vector<FolderEntry> entries;
        std::string why;
        if (!ListFolder(folder, &entries, &why)) continue;
        for (const FolderEntry& e : entries) {
            // For "a.mp4" and child 4242, "a.gammahost-4242.mp4" and "a.mp4.gammahost-4242" both
            // match: the text before the tag must begin the output's name. "a.gammahost-42421.mp4"
            // does not, because a digit after the id makes it another id.
            const auto at = e.name.find(tag);
            const std::size_t after = at + tag.size();
            if (at == std::string::npos || at == 0 || e.name.compare(0, at, name, 0, at) != 0 ||
                (after < e.name.size() && e.name[after] != '.' && e.name[after] != '-'))
                continue;
            const std::string path =
                slash == std::string::npos ? e.name : folder + kDirectorySeparator + e.name;
            // On Windows a writer just ended may hold it a moment longer.
            for (int tries = 0; tries < 40 && !RemoveFile(path); ++tries)
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
    }
}

void Batch::Run() {
    // Set before any child starts, because a child takes its environment at launch; Drain reads
    // the progress lines it asks for.
    SetVariable(kProgressLinesVariable, "1");
    CatchInterrupts();
    try {
        for (;;) {
            // A clip that fails to start leaves running_ as it was, so the loop goes on to the
            // next one until the slots are full or the clips are used up.
            while (static_cast<int>(running_.size()) < jobs_ && StartNext()) {
            }
            if (running_.empty() && next_ >= clips_.size()) break;
            // i moves on only past a child still running; erasing brings the next one to the same
            // index. r must not be used after the erase.
            for (std::size_t i = 0; i < running_.size();) {
                Running& r = *running_[i];
                Drain(r);
                if (!r.child->Ended()) {
                    ++i;
                    continue;
                }
                Finish(r, r.child->Wait());
                running_.erase(running_.begin() + static_cast<long>(i));
            }
            ShowStatus();
            StopIfInterrupted();
            std::this_thread::sleep_for(std::chrono::milliseconds(40));
        }
    } catch (const HostError& e) {
        // An error during the clean-up must not replace the one that ended the run, so it is
        // swallowed here and the children are let go with running_.
        try {
            EndInterrupted();
        } catch (const HostError&) {
            running_.clear();
        }
        status_.End();
        Summary(std::string(e.what()) + " after " + std::to_string(written_) + " of " +
                CountOf(static_cast<int>(clips_.size()), "clip") + " written (" +
                std::to_string(skipped_) + " already there, " + std::to_string(failed_) +
                " failed); the unfinished outputs are removed, and a rerun does what is left");
        throw;
    }
    status_.End();
    for (const std::string& f : failures_) ReportError("failed: " + f);
    Summary(std::to_string(written_) + " of " + CountOf(static_cast<int>(clips_.size()), "clip") +
            " written, " + std::to_string(skipped_) + " skipped (already there), " +
            std::to_string(failed_) + " failed, " + CountOf(framesDone_, "frame") + " in " +
            Clock2(SecondsSince(start_)) + " to " + o_.outputDir);
    if (failed_ > 0)
        throw HostError(kExitData, std::to_string(failed_) + " of " +
                                       CountOf(static_cast<int>(clips_.size()), "clip") +
                                       " failed; a rerun does them again and skips the rest");
}

}  // namespace

// Does its refusing before the first child starts: the inputs are gathered and checked as a whole,
// then cut to this shard, and only then is a Batch run.
void RunBatch(PluginHost&, const Options& o) {
    BatchInputs in{.paths = o.inputs,
                   .recursive = o.recursive,
                   .outputDir = o.outputDir,
                   .format = o.format,
                   .separator = kDirectorySeparator,
                   .namesIgnoreCase = kNamesIgnoreCase};
    if (!o.inputsFrom.empty()) {
        std::string text, why;
        // A list of paths: a million of them fit.
        if (!LoadFileBytes(o.inputsFrom, std::size_t{256} << 20, &text, &why))
            throw HostError(kExitData,
                            "cannot read " +
                                (IsStandardStream(o.inputsFrom) ? std::string("standard input")
                                                                : o.inputsFrom) +
                                ": " + why);
        for (std::string& p : ListedPaths(text)) in.paths.push_back(std::move(p));
    }
    // Each clip's filter would find its standard input empty.
    if (IsStandardStream(o.settings.file))
        throw HostError(kExitUsage, "batch: --settings cannot be standard input; name the file");
    if (in.paths.empty())
        throw HostError(kExitUsage, o.inputsFrom.empty()
                                        ? "batch: no INPUT given: name clips or folders, or "
                                          "--inputs-from FILE"
                                        : "batch: " + o.inputsFrom + " names no clip");
    const FileIdentity folder = IdentifyPath(o.outputDir);
    if (folder.kind != FileIdentity::kMissing && folder.kind != FileIdentity::kDirectory)
        throw HostError(kExitUsage, "--output-dir " + o.outputDir + " is not a folder");
    const std::vector<BatchClip> all = GatherClips(in);
    if (!o.report.empty()) {
        const FileIdentity report = IdentifyPath(o.report);
        // Checked against all clips and not this shard's alone, so a report that is another
        // shard's clip is refused too.
        for (const BatchClip& c : all)
            if (SameRegularFile(report, IdentifyPath(c.input)) ||
                SameRegularFile(report, IdentifyPath(c.output)))
                throw HostError(
                    kExitUsage,
                    "the report " + o.report + " is the clip " +
                        (SameRegularFile(report, IdentifyPath(c.input)) ? c.input : c.output));
    }
    std::vector<BatchClip> clips = ShardOf(all, o.shard, o.shards);
    const int cores = UsableCores();
    // A given --jobs may exceed the cores; only the default is held between 1 and cores, which
    // must be at least 1 for clamp.
    int jobs = o.jobs > 0 ? o.jobs : std::clamp(DefaultJobs(cores), 1, cores);
    if (static_cast<std::size_t>(jobs) > clips.size()) jobs = static_cast<int>(clips.size());
    if (o.shards > 1)
        Note("shard " + std::to_string(o.shard) + " of " + std::to_string(o.shards) + ": " +
             std::to_string(clips.size()) + " of " + CountOf(static_cast<int>(all.size()), "clip"));
    if (clips.empty()) {
        Summary("no clips to filter" +
                std::string(all.empty() ? " in the INPUTs" : " in this shard"));
        return;
    }
    Note(CountOf(static_cast<int>(clips.size()), "clip") + ", " + std::to_string(jobs) +
         " at once" + (o.jobs > 0 ? "" : " (of " + CountOf(cores, "core") + " this run may use)"));
    // At least one slot: with jobs_ at 0, Run would start nothing and never leave its loop.
    Batch batch(o, std::move(clips), std::max(jobs, 1));
    batch.Run();
}
