// Text files read once: the decoded text and its lines, shared while anyone holds them.
#include "platform/TextFile.h"

#include "platform/Stream.h"
#include "platform/TextEncoding.h"

#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <mutex>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace platform {
namespace {

// What tells one version of a file from another without reading it.
struct TFileStamp {
    dev_t Device = 0;
    ino_t Inode = 0;
    off_t Size = 0;
    timespec Modified{};
    bool operator==(const TFileStamp& o) const {
        return Device == o.Device && Inode == o.Inode && Size == o.Size &&
               Modified.tv_sec == o.Modified.tv_sec && Modified.tv_nsec == o.Modified.tv_nsec;
    }
};

TFileStamp StampOf(const struct stat& st) {
    return {st.st_dev, st.st_ino, st.st_size, st.st_mtim};
}

// The files read so far that someone still holds; a file no one holds is gone.
struct TReadFiles {
    struct TEntry {
        std::string Name;
        TFileStamp Stamp;
        std::weak_ptr<const TTextFile> File;
    };
    std::mutex Lock;
    std::vector<TEntry> Entries;

    // The held text of this version of the file, if any; forgets the files no one holds.
    std::shared_ptr<const TTextFile> Find(const std::string& name, const TFileStamp& stamp) {
        std::erase_if(Entries, [](const TEntry& e) { return e.File.expired(); });
        for (const TEntry& e : Entries)
            if (e.Name == name && e.Stamp == stamp)
                if (auto file = e.File.lock()) return file;
        return nullptr;
    }
};

TReadFiles& ReadFiles() {
    static TReadFiles files;
    return files;
}

[[noreturn]] void CannotOpen(const std::string& fileName, int error) {
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(error));
}

} // namespace

TTextFile::TTextFile(std::string text) : FText(std::move(text)), FLines(SplitLineViews(FText)) {}

std::shared_ptr<const TTextFile> TTextFile::Load(const std::string& fileName) {
    TReadFiles& read = ReadFiles();
    struct stat st {};
    if (::stat(fileName.c_str(), &st) == 0) {
        std::lock_guard lock(read.Lock);
        if (auto file = read.Find(fileName, StampOf(st))) return file;
    }

    const int fd = ::open(fileName.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) CannotOpen(fileName, errno);
    std::string bytes;
    int error = 0;
    if (::fstat(fd, &st) != 0)
        error = errno;
    else if (!S_ISREG(st.st_mode))
        error = EISDIR;
    else
        bytes.resize(std::size_t(st.st_size));
    std::size_t done = 0;
    while (error == 0 && done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) error = errno;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    ::close(fd);
    if (error != 0) CannotOpen(fileName, error);
    bytes.resize(done);
    auto file = std::make_shared<const TTextFile>(DecodeText(std::move(bytes)));

    // File times have a coarse grain: a file changed twice within one tick keeps its time, and a
    // same-sized second version would pass for the first. A file changed only just now is
    // therefore read again next time.
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    if (now.tv_sec - st.st_mtim.tv_sec < 2) return file;
    std::lock_guard lock(read.Lock);
    read.Entries.push_back({fileName, StampOf(st), file});
    return file;
}

} // namespace platform
