// The protected-links rule, applied in our own code: the system's setting may be off, and root must
// be kept from following a link that a user planted where root writes.
#include "LinkRule.h"

#include "platform/Stream.h"

#include <cerrno>
#include <climits>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace platform::detail {

TFd& TFd::operator=(TFd&& other) noexcept {
    if (this != &other) {
        if (FFd >= 0) ::close(FFd);
        FFd = std::exchange(other.FFd, -1);
    }
    return *this;
}

TFd::~TFd() {
    if (FFd >= 0) ::close(FFd);
}

bool MayFollowLink(const struct stat& link, const struct stat& folder) {
    const uid_t caller = ::geteuid();
    const bool othersMayWrite = (folder.st_mode & (S_IWGRP | S_IWOTH)) != 0;
    if (caller == 0) return link.st_uid == 0 && folder.st_uid == 0 && !othersMayWrite;
    return link.st_uid == caller || (link.st_uid == folder.st_uid && !othersMayWrite);
}

namespace {

[[noreturn]] void Fail(TPurpose purpose, const std::string& path, const std::string& reason) {
    const std::string text =
        (purpose == TPurpose::Read ? "Cannot open file \"" : "Cannot create file \"") + path + "\"" + reason;
    if (purpose == TPurpose::Read) throw EFOpenError(text);
    throw EFCreateError(text);
}

[[noreturn]] void FailWithErrno(TPurpose purpose, const std::string& path) {
    Fail(purpose, path, ". " + std::string(std::strerror(errno)));
}

std::string KindOf(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISSOCK(mode)) return "a socket";
    return "a special file";
}

// The folder part and the last component: "a/b" gives "a" and "b", "b" gives "." and "b".
std::pair<std::string, std::string> Split(const std::string& path) {
    const auto slash = path.rfind('/');
    if (slash == std::string::npos) return {".", path};
    return {slash == 0 ? "/" : path.substr(0, slash), path.substr(slash + 1)};
}

TFd OpenFolder(const std::string& folder) {
    // Read access lets the folder be synced after a change; one that may only be searched still serves.
    int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0 && errno == EACCES) fd = ::open(folder.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    return TFd(fd);
}

} // namespace

TNameInFolder ResolveName(const std::string& path, TLinkHandling links, TPurpose purpose) {
    std::string at = path;
    // The system's own bound: a longer chain is a loop.
    for (int hop = 0; hop <= 40; ++hop) {
        const auto [folderPath, name] = Split(at);
        if (name.empty() || name == "." || name == "..") Fail(purpose, path, ": it is a folder");
        TNameInFolder result;
        result.Folder = OpenFolder(folderPath);
        if (!result.Folder) FailWithErrno(purpose, path);
        result.Name = name;
        result.Path = at;
        // The name itself is looked at, never what it leads to.
        const TFd entry(::openat(result.Folder.Get(), name.c_str(), O_PATH | O_NOFOLLOW | O_CLOEXEC));
        if (!entry) {
            if (errno == ENOENT) return result;
            FailWithErrno(purpose, path);
        }
        if (::fstat(entry.Get(), &result.Status) != 0) FailWithErrno(purpose, path);
        const mode_t mode = result.Status.st_mode;
        if (S_ISREG(mode)) {
            result.Exists = true;
            return result;
        }
        if (!S_ISLNK(mode)) Fail(purpose, path, ": it is " + KindOf(mode) + ", not a regular file");
        if (links == TLinkHandling::DoNotFollow) Fail(purpose, path, ": it is a link");
        struct stat folder {};
        if (::fstat(result.Folder.Get(), &folder) != 0) FailWithErrno(purpose, path);
        if (!MayFollowLink(result.Status, folder))
            Fail(purpose, path,
                 ": the link \"" + at + "\" is not followed, since another user could have made it");
        // Read through the descriptor: the link read is the link that was judged.
        std::string target(PATH_MAX + 1, '\0');
        const ssize_t length = ::readlinkat(entry.Get(), "", target.data(), target.size());
        if (length < 0) FailWithErrno(purpose, path);
        if (length == 0) Fail(purpose, path, ". " + std::string(std::strerror(ENOENT)));
        if (std::size_t(length) >= target.size())
            Fail(purpose, path, ". " + std::string(std::strerror(ENAMETOOLONG)));
        target.resize(std::size_t(length));
        at = target.front() == '/' || folderPath == "." ? target : folderPath + "/" + target;
    }
    Fail(purpose, path, ". " + std::string(std::strerror(ELOOP)));
}

} // namespace platform::detail
