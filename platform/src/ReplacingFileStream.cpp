// The one way a file replaces another, or appears once: an unnamed file linked in, or a named
// temporary renamed, always in the target's own folder and always through that folder's descriptor.
#include "platform/ReplacingFileStream.h"

#include "LinkRule.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

std::function<void(replacing_seam::TStep)> GStepHook;
bool GUnnamedTemporaries = true;

void Step(replacing_seam::TStep step) {
    if (GStepHook) GStepHook(step);
}

// Never carried over to a new file, which may belong to another user than the old one did.
constexpr mode_t kKeptPermissions = 0775;

std::string SystemError(int error) {
    return std::strerror(error);
}

// Temporary names are hidden and say whose they are: "." + target + ".writing-" + process id + "-" + n.
std::string TemporaryPrefix(const std::string& name) {
    return "." + name + ".writing-";
}

std::string TemporaryName(const std::string& name, int attempt) {
    return TemporaryPrefix(name) + std::to_string(::getpid()) + "-" + std::to_string(attempt);
}

// The process id of one of our temporary names for `name`, or 0 when `entry` is not one.
pid_t TemporaryOwner(std::string_view entry, const std::string& name) {
    const std::string prefix = TemporaryPrefix(name);
    if (entry.substr(0, prefix.size()) != prefix) return 0;
    entry.remove_prefix(prefix.size());
    const auto dash = entry.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9 || dash + 1 == entry.size()) return 0;
    pid_t pid = 0;
    for (std::size_t i = 0; i < entry.size(); ++i) {
        if (i == dash) continue;
        if (entry[i] < '0' || entry[i] > '9') return 0;
        if (i < dash) pid = pid * 10 + (entry[i] - '0');
    }
    return pid;
}

// A kill between naming the temporary file and renaming it leaves the temporary behind; it is
// removed by the next write to the same target, once the process that made it has gone. Files of
// other users, and any other name, are left alone.
void RemoveStaleTemporaries(int folder, const std::string& name) {
    const int listing = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (listing < 0) return;
    DIR* dir = ::fdopendir(listing);
    if (!dir) {
        ::close(listing);
        return;
    }
    while (const dirent* entry = ::readdir(dir)) {
        const pid_t owner = TemporaryOwner(entry->d_name, name);
        if (owner <= 0 || owner == ::getpid()) continue;
        if (::kill(owner, 0) == 0 || errno == EPERM) continue; // still writing
        struct stat st {};
        if (::fstatat(folder, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (S_ISREG(st.st_mode) && st.st_uid == ::geteuid()) ::unlinkat(folder, entry->d_name, 0);
    }
    ::closedir(dir);
}

// Gives an unnamed file a name; false with errno when it cannot.
bool LinkUnnamed(int file, int folder, const std::string& name) {
    if (::linkat(file, "", folder, name.c_str(), AT_EMPTY_PATH) == 0) return true;
    // Linking by the descriptor alone needs a capability that ordinary users lack.
    if (errno != ENOENT && errno != EPERM) return false;
    const std::string self = "/proc/self/fd/" + std::to_string(file);
    return ::linkat(AT_FDCWD, self.c_str(), folder, name.c_str(), AT_SYMLINK_FOLLOW) == 0;
}

// Without a capability that even root may lack in a container, an unnamed file is named through
// /proc; without /proc it could never get its name.
bool UnnamedFilesCanBeNamed() {
    return ::access("/proc/self/fd", X_OK) == 0;
}

} // namespace

namespace replacing_seam {
void SetStepHook(std::function<void(TStep)> hook) {
    GStepHook = std::move(hook);
}
void SetUnnamedTemporaries(bool enabled) {
    GUnnamedTemporaries = enabled;
}
} // namespace replacing_seam

struct TReplacingFileStream::TState {
    detail::TNameInFolder Target;
    TTarget Kind = TTarget::Replace;
    int Handle = -1;
    std::string Temporary; // empty while the file has no name
    bool Done = false;
    std::optional<mode_t> Permissions; // given at the commit; else those of the creation stay

    TState(const std::string& targetName, TTarget kind, std::optional<std::uint32_t> permissions);
    void CreateNamed(mode_t mode);
    [[noreturn]] void Fail(const std::string& reason) const {
        throw EFCreateError("Cannot create file \"" + Target.Path + "\"" + reason);
    }
};

TReplacingFileStream::TState::TState(const std::string& targetName, TTarget kind,
                                     std::optional<std::uint32_t> permissions)
    : Target(detail::ResolveName(targetName,
                                 kind == TTarget::Replace ? detail::TLinkHandling::Follow
                                                          : detail::TLinkHandling::DoNotFollow,
                                 detail::TPurpose::Write)),
      Kind(kind) {
    if (Target.Exists && kind == TTarget::CreateOnly)
        throw EFileExists("Cannot create file \"" + Target.Path + "\". " + SystemError(EEXIST));
    // Putting the new file in place needs only the folder's permission, so a file the user may not
    // write (made read-only, or another user's) is refused here; root may replace it, as with cp.
    if (Target.Exists && ::faccessat(Target.Folder.Get(), Target.Name.c_str(), W_OK, AT_EACCESS) != 0)
        Fail(". " + SystemError(errno));
    RemoveStaleTemporaries(Target.Folder.Get(), Target.Name);
    if (permissions)
        Permissions = mode_t(*permissions) & kKeptPermissions;
    else if (Target.Exists)
        Permissions = Target.Status.st_mode & kKeptPermissions;
    // A file whose permissions are set at the commit stays private until then; any other gets the
    // usual ones less the umask.
    const mode_t mode = Permissions ? 0600 : 0666;
    if (GUnnamedTemporaries && UnnamedFilesCanBeNamed()) {
        Handle = ::openat(Target.Folder.Get(), ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, mode);
        if (Handle >= 0) return;
        // The file system, or the kernel, has no unnamed files.
        if (errno != EOPNOTSUPP && errno != EISDIR && errno != EINVAL) Fail(". " + SystemError(errno));
    }
    CreateNamed(mode);
}

void TReplacingFileStream::TState::CreateNamed(mode_t mode) {
    for (int attempt = 0; attempt < 100; ++attempt) {
        std::string name = TemporaryName(Target.Name, attempt);
        Handle = ::openat(Target.Folder.Get(), name.c_str(),
                          O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, mode);
        if (Handle >= 0) {
            Temporary = std::move(name);
            return;
        }
        if (errno != EEXIST) break;
    }
    Fail(". " + SystemError(errno));
}

TReplacingFileStream::TReplacingFileStream(const std::string& targetName, TTarget target,
                                           std::optional<std::uint32_t> permissions)
    : TReplacingFileStream(std::make_unique<TState>(targetName, target, permissions)) {}

TReplacingFileStream::TReplacingFileStream(std::unique_ptr<TState> state)
    : TFileStream(state->Target.Path, state->Handle), FState(std::move(state)) {}

TReplacingFileStream::~TReplacingFileStream() {
    Close();
    if (!FState->Done && !FState->Temporary.empty())
        ::unlinkat(FState->Target.Folder.Get(), FState->Temporary.c_str(), 0);
}

void TReplacingFileStream::Commit() {
    TState& s = *FState;
    const int folder = s.Target.Folder.Get();
    if (::fsync(Handle()) != 0) {
        FWriteError = errno;
        throw EWriteError();
    }
    if (s.Permissions && ::fchmod(Handle(), *s.Permissions) != 0) s.Fail(". " + SystemError(errno));
    Step(replacing_seam::TStep::Synced);

    if (s.Kind == TTarget::CreateOnly) {
        bool linked = false;
        if (s.Temporary.empty()) {
            linked = LinkUnnamed(Handle(), folder, s.Target.Name);
        } else {
            Step(replacing_seam::TStep::Named);
            linked = ::renameat2(folder, s.Temporary.c_str(), folder, s.Target.Name.c_str(),
                                 RENAME_NOREPLACE) == 0;
            // A file system without that kind of rename: a link refuses a taken name as well.
            if (!linked && errno == EINVAL &&
                ::linkat(folder, s.Temporary.c_str(), folder, s.Target.Name.c_str(), 0) == 0) {
                ::unlinkat(folder, s.Temporary.c_str(), 0);
                linked = true;
            }
        }
        if (!linked) {
            const int error = errno;
            if (error == EEXIST)
                throw EFileExists("Cannot create file \"" + s.Target.Path + "\". " + SystemError(error));
            s.Fail(". " + SystemError(error));
        }
    } else {
        if (s.Temporary.empty()) {
            // An unnamed file cannot take a name that is taken: it gets a temporary one first.
            for (int attempt = 0; s.Temporary.empty() && attempt < 100; ++attempt) {
                std::string name = TemporaryName(s.Target.Name, attempt);
                if (LinkUnnamed(Handle(), folder, name))
                    s.Temporary = std::move(name);
                else if (errno != EEXIST)
                    break;
            }
            if (s.Temporary.empty()) s.Fail(". " + SystemError(errno));
        }
        Step(replacing_seam::TStep::Named);
        if (::renameat(folder, s.Temporary.c_str(), folder, s.Target.Name.c_str()) != 0)
            s.Fail(". " + SystemError(errno));
    }
    s.Done = true;
    Close();
    // The new name is durable once the folder is; a folder we may only search cannot be synced.
    ::fsync(folder);
}

bool ReplacingWriteLandsOn(const std::string& path, const std::string& other) {
    try {
        const auto written =
            detail::ResolveName(path, detail::TLinkHandling::Follow, detail::TPurpose::Write);
        const auto taken =
            detail::ResolveName(other, detail::TLinkHandling::DoNotFollow, detail::TPurpose::Write);
        struct stat a {
        }, b{};
        return written.Name == taken.Name && ::fstat(written.Folder.Get(), &a) == 0 &&
               ::fstat(taken.Folder.Get(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
    } catch (const EStreamError&) {
        return false; // the write itself says why it cannot be done
    }
}

} // namespace platform
