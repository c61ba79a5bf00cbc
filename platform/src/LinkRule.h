// Where a path leads when links are followed only as the kernel's protected-links rule would follow
// them, and only to regular files: the one rule for every file we replace or copy from a place other
// users may write to.
#pragma once

#include <string>
#include <sys/stat.h>
#include <utility>

namespace platform::detail {

// An open descriptor, closed when it goes.
class TFd {
public:
    TFd() = default;
    explicit TFd(int fd) : FFd(fd) {}
    TFd(TFd&& other) noexcept : FFd(std::exchange(other.FFd, -1)) {}
    TFd& operator=(TFd&& other) noexcept;
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    ~TFd();
    int Get() const { return FFd; }
    explicit operator bool() const { return FFd >= 0; }

private:
    int FFd = -1;
};

// A name inside an open folder: the end of a path once its links have been followed.
struct TNameInFolder {
    TFd Folder;
    std::string Name;    // one component, no slash
    std::string Path;    // the path as reached, after any links, for messages
    bool Exists = false; // then a regular file, described by Status
    struct stat Status {};
};

// Whether a link owned by `link` in a folder described by `folder` may be followed by this process.
// A link is followed when its owner is the caller, or when it belongs to the folder's owner and the
// folder is writable by nobody else. Root follows links only in its own folders that no one else
// may write: a link a user planted where root writes could otherwise steer root anywhere.
bool MayFollowLink(const struct stat& link, const struct stat& folder);

enum class TLinkHandling {
    Follow,     // follow links by the rule above
    DoNotFollow // a link is refused whatever its owner
};

enum class TPurpose {
    Read, // refusals raise EFOpenError ("Cannot open file ...")
    Write // refusals raise EFCreateError ("Cannot create file ...")
};

// Resolves `path` to a name in a folder. Links are followed (or refused) by `links`; a path that ends
// anywhere but at a regular file or at a name not yet taken is refused, as is a link that may not be
// followed; the message names the link or says what stands under the name.
TNameInFolder ResolveName(const std::string& path, TLinkHandling links, TPurpose purpose);

} // namespace platform::detail
