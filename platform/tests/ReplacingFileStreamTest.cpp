// Replacing a file, or making one that appears only complete: the temporary files, the link rule,
// the refused special files, the permissions, and what a kill or a race between the steps leaves.
#include "platform/ReplacingFileStream.h"

#include "testsupport/UnprivilegedUser.h"

#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

namespace platform {
namespace {

namespace fs = std::filesystem;
using replacing_seam::TStep;

class TempDir {
public:
    TempDir() : FPath(fs::temp_directory_path() / ("platform-replacing-" + std::to_string(::getpid()))) {
        fs::remove_all(FPath);
        fs::create_directories(FPath);
        ::chmod(FPath.c_str(), 0755);
    }
    ~TempDir() {
        replacing_seam::SetStepHook(nullptr);
        replacing_seam::SetUnnamedTemporaries(true);
        fs::remove_all(FPath);
    }
    std::string File(const std::string& name) const { return (FPath / name).string(); }
    std::size_t EntryCount() const { return std::size_t(std::distance(fs::directory_iterator(FPath), {})); }

private:
    fs::path FPath;
};

std::string Contents(const std::string& file) {
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void Replace(const std::string& name, const std::string& text,
             TReplacingFileStream::TTarget target = TReplacingFileStream::TTarget::Replace) {
    TReplacingFileStream s(name, target);
    s.WriteBuffer(text.data(), text.size());
    s.Commit();
}

mode_t ModeOf(const std::string& name) {
    struct stat st {};
    ::lstat(name.c_str(), &st);
    return st.st_mode & 07777;
}

TEST(ReplacingFileStream, ReplacesOnlyOnCommitAndKeepsPermissions) {
    TempDir dir;
    const auto name = dir.File("target.txt");
    std::ofstream(name) << "old";
    ::chmod(name.c_str(), 0640);
    {
        TReplacingFileStream s(name);
        s.WriteBuffer("new contents", 12);
        EXPECT_EQ(Contents(name), "old"); // not visible before the commit
        // abandoned: no commit
    }
    EXPECT_EQ(Contents(name), "old");
    EXPECT_EQ(dir.EntryCount(), 1u);
    {
        TReplacingFileStream s(name);
        s.WriteBuffer("new contents", 12);
        s.Commit();
    }
    EXPECT_EQ(Contents(name), "new contents");
    EXPECT_EQ(dir.EntryCount(), 1u);
    struct stat st {};
    ::stat(name.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
}

TEST(ReplacingFileStream, WritesThroughSymbolicLinksToTheirTarget) {
    TempDir dir;
    fs::create_directories(dir.File("real"));
    const auto target = dir.File("real/target.txt");
    std::ofstream(target) << "old";
    ::chmod(target.c_str(), 0600);
    fs::create_symlink("real/target.txt", dir.File("link.txt")); // relative to the link's folder
    fs::create_symlink("link.txt", dir.File("chain.txt"));
    fs::create_symlink("real/new.txt", dir.File("dangling.txt"));
    for (const char* name : {"link.txt", "chain.txt", "dangling.txt"}) {
        TReplacingFileStream s(dir.File(name));
        s.WriteBuffer(name, std::strlen(name));
        s.Commit();
    }
    EXPECT_TRUE(fs::is_symlink(dir.File("link.txt")));
    EXPECT_TRUE(fs::is_symlink(dir.File("chain.txt")));
    EXPECT_TRUE(fs::is_symlink(dir.File("dangling.txt")));
    EXPECT_EQ(Contents(target), "chain.txt");
    EXPECT_EQ(Contents(dir.File("real/new.txt")), "dangling.txt");
    struct stat st {};
    ::stat(target.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(dir.EntryCount(), 4u); // no temporary file left beside the links
}

// Tries to replace `name`: 0 replaced, 1 refused for want of permission, 2 any other outcome.
int TryReplacing(const std::string& name) {
    try {
        TReplacingFileStream s(name);
        s.WriteBuffer("new", 3);
        s.Commit();
        return 0;
    } catch (const EFCreateError& e) {
        return std::string(e.what()) == "Cannot create file \"" + name + "\". Permission denied" ? 1 : 2;
    } catch (...) {
        return 2;
    }
}

TEST(ReplacingFileStream, AFileTheUserMayNotWriteIsNeverReplaced) {
    TempDir dir;
    ::chmod(dir.File("").c_str(), 0777); // a folder the user may write: the rename alone would succeed
    const bool root = ::geteuid() == 0;
    struct TCase {
        const char* Name;
        mode_t Mode;
        bool MadeByTheUser; // else made by this process, another user when it is root
        int Expected;
    };
    const TCase cases[] = {
        {"read-only.ini", 0444, true, 1},
        {"writable.ini", 0644, true, 0},
        {"others.ini", 0644, false, root ? 1 : 0},
        {"new.ini", 0, true, 0},
    };
    for (const auto& c : cases) {
        const std::string name = dir.File(c.Name);
        if (!c.MadeByTheUser) std::ofstream(name) << "old";
        const int result = testsupport::RunUnprivileged([&] {
            if (c.MadeByTheUser && c.Mode != 0) {
                std::ofstream(name) << "old";
                ::chmod(name.c_str(), c.Mode);
            }
            return TryReplacing(name);
        });
        EXPECT_EQ(result, c.Expected) << c.Name;
        EXPECT_EQ(Contents(name), c.Expected == 1 ? "old" : "new") << c.Name;
    }
    EXPECT_EQ(dir.EntryCount(), std::size(cases)) << "no temporary file is left";

    // Root, like cp, replaces a read-only file.
    if (root) {
        EXPECT_EQ(TryReplacing(dir.File("read-only.ini")), 0);
        EXPECT_EQ(Contents(dir.File("read-only.ini")), "new");
    }
}

// Whether a write to `link` went through it (1), was refused with a message naming it (0), or did
// something else (2); run by `caller`, which is root or nobody.
int WriteThroughLink(const std::string& link, bool asNobody) {
    const auto attempt = [&] {
        try {
            Replace(link, "new");
            return 1;
        } catch (const EFCreateError& e) {
            return std::string(e.what()).find("the link \"" + link + "\" is not followed") !=
                           std::string::npos
                       ? 0
                       : 2;
        }
    };
    return asNobody ? testsupport::RunUnprivileged(attempt) : attempt();
}

// Root must never be steered by a link another user could have planted; a user follows their own
// links, and those of a folder's owner where nobody else may write, as the system's rule does.
TEST(ReplacingFileStream, FollowsALinkOnlyWhereNoOtherUserCouldHavePlantedIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "owners of links and folders can only be set by root";
    constexpr uid_t root = 0, nobody = testsupport::kNobody;
    struct TCase {
        const char* Name;
        bool CallerIsNobody;
        uid_t FolderOwner;
        mode_t FolderMode;
        uid_t LinkOwner;
        bool Followed;
    };
    const TCase cases[] = {
        {"root's link in root's folder", false, root, 0755, root, true},
        {"root's link in a folder all may write", false, root, 01777, root, false},
        {"a user's link in the user's folder, written by root", false, nobody, 0755, nobody, false},
        {"a user's link in root's folder, written by root", false, root, 0755, nobody, false},
        {"the user's own link in the user's folder", true, nobody, 0755, nobody, true},
        {"the user's own link in a folder all may write", true, root, 01777, nobody, true},
        {"the folder owner's link where only the owner writes", true, root, 0755, root, true},
        {"the folder owner's link where all may write", true, root, 01777, root, false},
        {"root's link in the user's folder, written by the user", true, nobody, 0755, root, false},
    };
    for (const TCase& c : cases) {
        TempDir dir;
        fs::create_directories(dir.File("links"));
        fs::create_directories(dir.File("targets"));
        ::chown(dir.File("targets").c_str(), nobody, nobody); // where the user may write
        const std::string target = dir.File("targets/precious");
        std::ofstream(target) << "old";
        ::chown(target.c_str(), nobody, nobody);
        const std::string link = dir.File("links/logo");
        fs::create_symlink(target, link);
        ASSERT_EQ(::lchown(link.c_str(), c.LinkOwner, c.LinkOwner), 0);
        ::chown(dir.File("links").c_str(), c.FolderOwner, c.FolderOwner);
        ::chmod(dir.File("links").c_str(), c.FolderMode);

        EXPECT_EQ(WriteThroughLink(link, c.CallerIsNobody), c.Followed ? 1 : 0) << c.Name;
        EXPECT_EQ(Contents(target), c.Followed ? "new" : "old") << c.Name;
        EXPECT_TRUE(fs::is_symlink(link)) << c.Name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("links")), {}), 1) << c.Name;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.File("targets")), {}), 1) << c.Name;
    }
}

// Only a regular file is replaced: whatever else stands under the name stays, and the message says
// what it is. A link that the rule allows is judged by what it leads to.
TEST(ReplacingFileStream, RefusesEverythingButRegularFiles) {
    TempDir dir;
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0644), 0);
    fs::create_directories(dir.File("folder"));
    fs::create_symlink("/dev/null", dir.File("null"));
    const int sock = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, dir.File("socket").c_str(), sizeof address.sun_path - 1);
    ASSERT_EQ(::bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const std::pair<const char*, const char*> cases[] = {
        {"fifo", "it is a FIFO, not a regular file"},
        {"folder", "it is a folder, not a regular file"},
        {"null", "it is a device, not a regular file"},
        {"socket", "it is a socket, not a regular file"},
    };
    for (const auto& [name, reason] : cases) {
        for (const auto target :
             {TReplacingFileStream::TTarget::Replace, TReplacingFileStream::TTarget::CreateOnly}) {
            try {
                Replace(dir.File(name), "new", target);
                ADD_FAILURE() << name << " was replaced";
            } catch (const EFCreateError& e) {
                const bool createOnlyLink =
                    target == TReplacingFileStream::TTarget::CreateOnly && std::string(name) == "null";
                EXPECT_EQ(std::string(e.what()), "Cannot create file \"" + dir.File(name) +
                                                     "\": " + (createOnlyLink ? "it is a link" : reason));
            }
        }
        // Reading it to copy it elsewhere is refused the same way, and never waits for a writer.
        EXPECT_THROW(TFileStream(dir.File(name), TFileStream::TMode::OpenReadGuarded), EFOpenError) << name;
    }
    ::close(sock);
    EXPECT_TRUE(fs::is_fifo(dir.File("fifo")));
    EXPECT_TRUE(fs::is_directory(dir.File("folder")));
    EXPECT_TRUE(fs::is_socket(dir.File("socket")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(dir.EntryCount(), 4u);
}

TEST(ReplacingFileStream, KeepsOnlyThePermissionBitsThatAreSafeToCarryOver) {
    TempDir dir;
    const mode_t mask = ::umask(022);
    const std::pair<mode_t, mode_t> cases[] = {
        {06777, 0775}, // a planted file's set-id, sticky and world-write bits are dropped
        {04755, 0755},
        {0640, 0640},
        {0600, 0600},
    };
    for (const auto& [before, after] : cases) {
        const std::string name = dir.File("file");
        std::ofstream(name) << "old";
        ::chmod(name.c_str(), before);
        Replace(name, "new");
        EXPECT_EQ(ModeOf(name), after) << std::oct << before;
        fs::remove(name);
    }
    Replace(dir.File("fresh"), "new"); // a new file: the usual permissions less the umask
    EXPECT_EQ(ModeOf(dir.File("fresh")), 0644u);
    TReplacingFileStream copy(dir.File("copy"), TReplacingFileStream::TTarget::CreateOnly, 04707);
    copy.Commit();
    EXPECT_EQ(ModeOf(dir.File("copy")), 0705u);
    ::umask(mask);
}

// What one process leaves when it is killed at each step, with unnamed and with named temporaries:
// never a cut file, and at most a temporary that the next write to the same target removes.
TEST(ReplacingFileStream, AKillAtAnyStepLeavesTheOldFileOrTheNewOne) {
    struct TCase {
        bool Unnamed;
        TReplacingFileStream::TTarget Target;
        std::optional<TStep> KilledAt;
        std::size_t EntriesLeft; // beside the target, if any
    };
    constexpr auto Replacing = TReplacingFileStream::TTarget::Replace;
    constexpr auto CreateOnly = TReplacingFileStream::TTarget::CreateOnly;
    const TCase cases[] = {
        {true, Replacing, TStep::Synced, 0},  {true, Replacing, TStep::Named, 1},
        {true, CreateOnly, TStep::Synced, 0}, {false, Replacing, TStep::Synced, 1},
        {false, Replacing, TStep::Named, 1},  {false, CreateOnly, TStep::Named, 1},
        {true, Replacing, std::nullopt, 0},   {false, CreateOnly, std::nullopt, 0},
    };
    for (const TCase& c : cases) {
        TempDir dir;
        const std::string name = dir.File("logow.sys");
        const bool replacing = c.Target == Replacing;
        if (replacing) std::ofstream(name) << "old";
        const pid_t child = ::fork();
        if (child == 0) {
            replacing_seam::SetUnnamedTemporaries(c.Unnamed);
            replacing_seam::SetStepHook([&](TStep step) {
                if (step == c.KilledAt) ::raise(SIGKILL);
            });
            Replace(name, std::string(100000, 'n'), c.Target);
            ::_exit(0);
        }
        int status = 0;
        ::waitpid(child, &status, 0);
        const std::string what =
            std::string(c.Unnamed ? "unnamed, " : "named, ") +
            (replacing ? "replacing, " : "created once, ") +
            (c.KilledAt ? "killed at " + std::to_string(int(*c.KilledAt)) : "not killed");
        EXPECT_EQ(WIFSIGNALED(status), c.KilledAt.has_value()) << what;
        const std::string after = Contents(name);
        EXPECT_EQ(after, c.KilledAt ? (replacing ? "old" : "") : std::string(100000, 'n')) << what;
        EXPECT_EQ(fs::exists(name), replacing || !c.KilledAt) << what;
        EXPECT_EQ(dir.EntryCount(), (fs::exists(name) ? 1u : 0u) + c.EntriesLeft) << what;

        // The next write to the same target clears what the killed one left.
        replacing_seam::SetUnnamedTemporaries(c.Unnamed);
        if (!replacing) fs::remove(name);
        Replace(name, "next", c.Target);
        EXPECT_EQ(Contents(name), "next") << what;
        EXPECT_EQ(dir.EntryCount(), 1u) << what;
    }
}

// Only our own stale temporaries are removed: not those of a process still writing, not another
// user's, not other names.
TEST(ReplacingFileStream, RemovesOnlyItsOwnStaleTemporaries) {
    TempDir dir;
    const std::string name = dir.File("out.png");
    pid_t dead = ::fork();
    if (dead == 0) ::_exit(0);
    ::waitpid(dead, nullptr, 0);
    const std::string mine = "." + std::string("out.png.writing-") + std::to_string(dead) + "-0";
    const std::string running = ".out.png.writing-" + std::to_string(::getppid()) + "-0";
    const std::string others = ".out.png.writing-" + std::to_string(dead) + "-1";
    for (const std::string& leftover : {mine, running, others, std::string("out.png.tmp123456"),
                                        std::string(".other.png.writing-") + std::to_string(dead) + "-0"})
        std::ofstream(dir.File(leftover)) << "x";
    if (::geteuid() == 0) ::chown(dir.File(others).c_str(), testsupport::kNobody, testsupport::kNobody);
    Replace(name, "new");
    EXPECT_FALSE(fs::exists(dir.File(mine)));
    EXPECT_TRUE(fs::exists(dir.File(running)));
    EXPECT_EQ(fs::exists(dir.File(others)), ::geteuid() == 0);
    EXPECT_TRUE(fs::exists(dir.File("out.png.tmp123456")));
    EXPECT_EQ(Contents(name), "new");
}

// A file that must appear only once refuses a name that another process took while it was being
// written, and leaves that process's file as it was.
TEST(ReplacingFileStream, CreateOnlyNeverReplacesAFileThatAppearedMeanwhile) {
    for (const bool unnamed : {true, false}) {
        TempDir dir;
        const std::string name = dir.File("logow.sys");
        replacing_seam::SetUnnamedTemporaries(unnamed);
        replacing_seam::SetStepHook([&](TStep step) {
            if (step == TStep::Synced) std::ofstream(name) << "the other run's";
        });
        EXPECT_THROW(Replace(name, "mine", TReplacingFileStream::TTarget::CreateOnly), EFileExists)
            << unnamed;
        replacing_seam::SetStepHook(nullptr);
        EXPECT_EQ(Contents(name), "the other run's") << unnamed;
        EXPECT_EQ(dir.EntryCount(), 1u) << unnamed;
        EXPECT_THROW(Replace(name, "again", TReplacingFileStream::TTarget::CreateOnly), EFileExists);
        // A link is never taken for a free name, not even one that leads nowhere.
        fs::create_symlink(dir.File("nowhere"), dir.File("dangling"));
        EXPECT_THROW(Replace(dir.File("dangling"), "x", TReplacingFileStream::TTarget::CreateOnly),
                     EFCreateError);
        EXPECT_FALSE(fs::exists(dir.File("nowhere")));
    }
}

TEST(ReplacingFileStream, TellsWhetherAWriteLandsOnAnotherName) {
    TempDir dir;
    fs::create_directories(dir.File("backup"));
    std::ofstream(dir.File("backup/logow.sys")) << "first logo";
    fs::create_symlink(dir.File("backup/logow.sys"), dir.File("logow.sys"));
    fs::create_symlink("backup/logos.sys", dir.File("logos.sys")); // leads to a name not yet taken
    std::ofstream(dir.File("plain.sys")) << "x";
    EXPECT_TRUE(ReplacingWriteLandsOn(dir.File("logow.sys"), dir.File("backup/logow.sys")));
    EXPECT_TRUE(ReplacingWriteLandsOn(dir.File("logos.sys"), dir.File("backup/logos.sys")));
    EXPECT_TRUE(ReplacingWriteLandsOn(dir.File("plain.sys"), dir.File("backup/../plain.sys")));
    EXPECT_FALSE(ReplacingWriteLandsOn(dir.File("plain.sys"), dir.File("backup/logow.sys")));
    EXPECT_FALSE(ReplacingWriteLandsOn(dir.File("logow.sys"), dir.File("backup/logos.sys")));
}

TEST(ReplacingFileStream, FailsCleanlyInAMissingFolder) {
    TempDir dir;
    EXPECT_THROW(TReplacingFileStream(dir.File("none/x.bmp")), EFCreateError);
}

} // namespace
} // namespace platform
