#include "host/files/staged_write.h"

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include <gtest/gtest.h>

#include "host/files/replace_policy.h"
#include "host/system/host_error.h"
#include "host/system/interrupt.h"
#include "tests/support/scratch_dir.h"

#if defined(_WIN32)
#include <process.h>
#else
#include <csignal>

#include <unistd.h>
#endif

namespace {

namespace fs = std::filesystem;

constexpr StagedWrite::Writer kWriters[] = {StagedWrite::kOurStream, StagedWrite::kChildProgram};

const char* Named(StagedWrite::Writer writer) {
    return writer == StagedWrite::kOurStream ? "our stream" : "a child";
}

std::string Utf8(const fs::path& p) {
    const std::u8string s = p.u8string();
    return std::string(s.begin(), s.end());
}

fs::path FromUtf8(const std::string& s) { return fs::path(std::u8string(s.begin(), s.end())); }

std::string Contents(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

std::set<std::string> Names(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir))
        names.insert(Utf8(entry.path().filename()));
    return names;
}

// The bytes go out as the writer sends them: through Write, or by name as
// a child program writes.
void Send(StagedWrite& out, StagedWrite::Writer writer, const std::string& bytes) {
    if (writer == StagedWrite::kOurStream) {
        out.Write(bytes);
        return;
    }
    std::ofstream child(FromUtf8(out.path()), std::ios::binary | std::ios::trunc);
    child << bytes;
}

std::string ErrorOf(const std::string& path, StagedWrite::Writer writer) {
    try {
        StagedWrite out(path, writer);
        out.Commit();
    } catch (const HostError& e) {
        EXPECT_EQ(e.code(), kExitData);
        return e.what();
    }
    return "";
}

std::string Pid() {
#if defined(_WIN32)
    return std::to_string(_getpid());
#else
    return std::to_string(getpid());
#endif
}

// Commit puts the new bytes in place; without it the old file stays.
// Either way nothing is left beside it.
TEST(StagedWrite, OnlyCommitReplacesTheFile) {
    DecideReplacing({}, Replace::kYes);
    for (bool commit : {true, false}) {
        for (StagedWrite::Writer writer : kWriters) {
            ScratchDir dir;
            const fs::path file = dir.Write("out.nut", "old");
            {
                StagedWrite out(Utf8(file), writer);
                Send(out, writer, "new bytes");
                EXPECT_EQ(Contents(file), "old") << Named(writer) << ": replaced before Commit";
                if (commit) out.Commit();
            }
            EXPECT_EQ(Contents(file), commit ? "new bytes" : "old") << Named(writer);
            EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.nut"}) << Named(writer);
        }
    }
}

// A file that appears under the name while the run writes is kept, unless
// -y said to replace what stands there; -n refuses one that stands there
// already, before anything is written.
TEST(StagedWrite, AFileThatAppearsMeanwhileIsKeptWithoutYes) {
    for (Replace mode : {Replace::kAsk, Replace::kNo, Replace::kYes}) {
        for (StagedWrite::Writer writer : kWriters) {
            ScratchDir dir;
            const fs::path file = dir.path() / "out.nut";
            DecideReplacing({Utf8(file)}, mode);
            {
                StagedWrite out(Utf8(file), writer);
                Send(out, writer, "new");
                dir.Write("out.nut", "theirs");
                if (mode == Replace::kYes) {
                    out.Commit();
                } else {
                    try {
                        out.Commit();
                        ADD_FAILURE() << Named(writer) << ": replaced";
                    } catch (const HostError& e) {
                        EXPECT_EQ(e.code(), kExitData);
                        EXPECT_NE(std::string(e.what()).find("appeared during the run"),
                                  std::string::npos)
                            << e.what();
                    }
                }
            }
            EXPECT_EQ(Contents(file), mode == Replace::kYes ? "new" : "theirs") << Named(writer);
            EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.nut"}) << Named(writer);
        }
    }
    ScratchDir dir;
    const fs::path file = dir.Write("out.nut", "old");
    try {
        DecideReplacing({Utf8(file)}, Replace::kNo);
        ADD_FAILURE() << "-n: accepted";
    } catch (const HostError& e) {
        EXPECT_EQ(e.code(), kExitUsage);
        EXPECT_NE(std::string(e.what()).find("already exists; -n keeps it"), std::string::npos);
    }
    DecideReplacing({}, Replace::kAsk);
}

// The names a user may find beside a file while a run writes it.
TEST(StagedWrite, StagedNames) {
    const struct {
        const char* file;
        StagedWrite::Writer writer;
        std::string staged;
    } cases[] = {
        {"out.ini", StagedWrite::kOurStream, "out.ini.gammahost-" + Pid() + ".tmp"},
        {"clip.mp4", StagedWrite::kChildProgram, "clip.gammahost-" + Pid() + ".part.mp4"},
        {"clip", StagedWrite::kChildProgram, "clip.gammahost-" + Pid() + ".part"},
    };
    for (const auto& c : cases) {
        ScratchDir dir;
        StagedWrite out(Utf8(dir.path() / c.file), c.writer);
        Send(out, c.writer, "x");
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{c.staged}) << c.file;
    }
}

TEST(StagedWrite, RefusedNamesSayWhyAndLeaveNothing) {
    ScratchDir dir;
    fs::create_directory(dir.path() / "folder.mp4");
    const std::string folder = Utf8(dir.path() / "folder.mp4");
    const std::string missing = Utf8(dir.path() / "missing" / "out.mp4");
    const struct {
        std::string path, message;
    } cases[] = {
        {folder, "cannot write " + folder + ": it is a directory"},
        {missing,
         "cannot write " + missing + ": cannot create a file beside it: No such file or directory"},
    };
    for (const auto& c : cases) {
        for (StagedWrite::Writer writer : kWriters)
            EXPECT_EQ(ErrorOf(c.path, writer), c.message) << Named(writer);
    }
    EXPECT_TRUE(fs::is_empty(dir.path() / "folder.mp4"));
    EXPECT_EQ(Names(dir.path()), std::set<std::string>{"folder.mp4"});
}

// A name as long as the folder takes (here with a two-byte character
// where the cut would fall) is staged under a shortened one, still in the
// folder and still with its extension, and put in place whole.
TEST(StagedWrite, ALongNameStagesAndCommits) {
    std::string stem(240, 'x');
    stem += "\xc3\xa9";  // U+00E9, two bytes
    for (StagedWrite::Writer writer : kWriters) {
        for (const std::string& name : {stem + "ab.mp4", std::string(250, 'y') + ".ini"}) {
            ASSERT_LE(name.size(), 255u);
            ScratchDir dir;
            const std::string path = Utf8(dir.path() / FromUtf8(name));
            {
                StagedWrite out(path, writer);
                const std::string staged = Utf8(FromUtf8(out.path()).filename());
                EXPECT_LE(staged.size(), 255u) << staged;
                EXPECT_NE(staged.find(".gammahost-"), std::string::npos) << staged;
                Send(out, writer, "new");
                out.Commit();
            }
            EXPECT_EQ(Contents(dir.path() / FromUtf8(name)), "new") << Named(writer);
            EXPECT_EQ(Names(dir.path()), std::set<std::string>{name});
        }
    }
}

// A file the user marked read-only is not replaced, and the message names
// it, not the staged file.
TEST(StagedWrite, AReadOnlyFileStays) {
    for (StagedWrite::Writer writer : kWriters) {
        ScratchDir dir;
        const fs::path file = dir.path() / "kept.mp4";
        std::ofstream(file) << "old";
        fs::permissions(file,
                        fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                        fs::perm_options::remove);
        EXPECT_EQ(ErrorOf(Utf8(file), writer), "cannot write " + Utf8(file) + ": it is read-only");
        EXPECT_EQ(Contents(file), "old");
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"kept.mp4"});
        fs::permissions(file, fs::perms::owner_write, fs::perm_options::add);
    }
}

// Each write checks that it goes in place before it commits, so that a fault
// here cannot put a file over the device when the tests run as root.
TEST(StagedWrite, ADeviceIsWrittenInPlace) {
#if defined(_WIN32)
    const std::string device = "NUL";
#else
    const std::string device = "/dev/null";
#endif
    for (StagedWrite::Writer writer : kWriters) {
        StagedWrite out(device, writer);
        ASSERT_EQ(out.path(), device) << Named(writer);
        if (writer == StagedWrite::kOurStream) out.Write(std::string(100000, 'x'));
        EXPECT_NO_THROW(out.Commit()) << Named(writer);
    }
}

#if !defined(_WIN32)
// The file the link leads to is replaced, in its own folder; the link
// stays a link.
TEST(StagedWrite, ASymbolicLinkStaysALink) {
    DecideReplacing({}, Replace::kYes);
    for (StagedWrite::Writer writer : kWriters) {
        ScratchDir dir;
        fs::create_directory(dir.path() / "real");
        const fs::path target = dir.Write("real/out.nut", "old");
        const fs::path link = dir.path() / "link.nut";
        fs::create_symlink(target, link);
        {
            StagedWrite out(Utf8(link), writer);
            Send(out, writer, "new");
            EXPECT_EQ(out.path().rfind(Utf8(dir.path() / "real") + "/", 0), 0u) << out.path();
            out.Commit();
        }
        EXPECT_TRUE(fs::is_symlink(link)) << Named(writer);
        EXPECT_EQ(fs::read_symlink(link), target) << Named(writer);
        EXPECT_EQ(Contents(target), "new") << Named(writer);
        EXPECT_EQ(Names(dir.path() / "real"), std::set<std::string>{"out.nut"}) << Named(writer);
    }
}

// A link whose file is not there yet, through a relative link to it: the
// file is made where the links lead, and they stay links.
TEST(StagedWrite, ADanglingLinkIsWrittenThrough) {
    for (StagedWrite::Writer writer : kWriters) {
        ScratchDir dir;
        fs::create_directory(dir.path() / "real");
        fs::create_symlink("real/out.nut", dir.path() / "hop.nut");
        fs::create_symlink("hop.nut", dir.path() / "link.nut");
        {
            StagedWrite out(Utf8(dir.path() / "link.nut"), writer);
            Send(out, writer, "new");
            out.Commit();
        }
        EXPECT_TRUE(fs::is_symlink(dir.path() / "link.nut")) << Named(writer);
        EXPECT_TRUE(fs::is_symlink(dir.path() / "hop.nut")) << Named(writer);
        EXPECT_EQ(Contents(dir.path() / "real/out.nut"), "new") << Named(writer);
        EXPECT_EQ(Names(dir.path() / "real"), std::set<std::string>{"out.nut"}) << Named(writer);
    }
}

// A full device fails at the write or, for a few bytes still buffered, at
// Commit: either way an error naming the file as the user gave it.
TEST(StagedWrite, AFailedWriteNamesTheUsersFile) {
    ScratchDir dir;
    const fs::path link = dir.path() / "out.raw";
    fs::create_symlink("/dev/full", link);
    for (std::size_t size : {std::size_t{10}, std::size_t{1} << 20}) {
        std::string message;
        try {
            StagedWrite out(Utf8(link));
            ASSERT_EQ(out.path(), Utf8(link)) << "not in place";
            out.Write(std::string(size, 'x'));
            out.Commit();
        } catch (const HostError& e) {
            message = e.what();
        }
        EXPECT_EQ(message, "cannot write " + Utf8(link) + ": No space left on device") << size;
    }
}

// An interrupt while a file is staged: the old file stays and nothing is
// left beside it, whether the run unwinds or the process ends by the
// signal.
TEST(StagedWriteInterrupt, TheOldFileStaysAndNothingBeside) {
    for (StagedWrite::Writer writer : kWriters) {
        ScratchDir dir;
        const fs::path file = dir.Write("out.nut", "old");
        const std::string name = Utf8(file);
        EXPECT_EXIT(
            {
                StagedWrite out(name, writer);
                Send(out, writer, "new");
                std::raise(SIGTERM);
            },
            testing::KilledBySignal(SIGTERM), "")
            << Named(writer);
        EXPECT_EXIT(
            {
                int code = 1;
                try {
                    CatchInterrupts();
                    StagedWrite out(name, writer);
                    Send(out, writer, "new");
                    std::raise(SIGTERM);
                    out.Commit();
                } catch (const HostError& e) {
                    code = std::string(e.what()) == "interrupted" ? 0 : 2;
                }
                std::exit(code);
            },
            testing::ExitedWithCode(0), "")
            << Named(writer);
        EXPECT_EQ(Contents(file), "old") << Named(writer);
        EXPECT_EQ(Names(dir.path()), std::set<std::string>{"out.nut"}) << Named(writer);
    }
}
#endif

}  // namespace
