// Small text files read whole: the decoded text and its lines, kept while the file is unchanged.
#include "platform/TextFile.h"

#include "platform/Stream.h"
#include "platform/TextEncoding.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <functional>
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

// File times have a coarse grain on many systems: a file changed twice within one tick keeps its
// time, and a same-sized second version would pass for the first. A time this close to now (or in
// the future) therefore does not prove that the file is unchanged.
bool TimeMayHideAChange(const timespec& modified) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    return now.tv_sec - modified.tv_sec < 2;
}

std::size_t Digest(std::string_view bytes) {
    return std::hash<std::string_view>{}(bytes);
}

// The files read last, each with the stamp and the digest of the bytes it was read from. A few
// are enough: each program reads one settings file many times.
struct TReadFiles {
    static constexpr std::size_t kKept = 2;
    struct TEntry {
        std::string Name;
        TFileStamp Stamp;
        std::size_t BytesDigest = 0;
        std::shared_ptr<const TTextFile> File;
    };
    std::mutex Lock;
    std::vector<TEntry> Entries; // the most recently used last

    const TEntry* Find(const std::string& name, const TFileStamp& stamp) {
        for (auto it = Entries.begin(); it != Entries.end(); ++it)
            if (it->Name == name && it->Stamp == stamp) {
                std::rotate(it, it + 1, Entries.end());
                return &Entries.back();
            }
        return nullptr;
    }
    void Keep(TEntry entry) {
        std::erase_if(Entries, [&](const TEntry& e) { return e.Name == entry.Name; });
        if (Entries.size() == kKept) Entries.erase(Entries.begin());
        Entries.push_back(std::move(entry));
    }
};

TReadFiles& ReadFiles() {
    static TReadFiles files;
    return files;
}

// Worded as the file streams word it: the system's reason, or what is wrong with the file.
[[noreturn]] void CannotOpen(const std::string& fileName, int error) {
    throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(error));
}

[[noreturn]] void CannotOpen(const std::string& fileName, const char* problem) {
    throw EFOpenError("Cannot open file \"" + fileName + "\": " + problem);
}

// An open file, closed when it goes.
class TDescriptor {
public:
    explicit TDescriptor(int fd) : FHandle(fd) {}
    ~TDescriptor() {
        if (FHandle >= 0) ::close(FHandle);
    }
    TDescriptor(const TDescriptor&) = delete;
    TDescriptor& operator=(const TDescriptor&) = delete;
    int Handle() const { return FHandle; }

private:
    int FHandle;
};

// The whole file, read from its start: at most `size` bytes (its size when opened).
std::string ReadAll(const std::string& fileName, int fd, std::size_t size) {
    std::string bytes(size, '\0');
    std::size_t done = 0;
    while (done < size) {
        const ssize_t n = ::pread(fd, bytes.data() + done, size - done, off_t(done));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) CannotOpen(fileName, errno);
        if (n == 0) break;
        done += std::size_t(n);
    }
    bytes.resize(done);
    return bytes;
}

static_assert(TTextFile::kMaxBytes == 1 << 20, "the message below names the limit");

} // namespace

TTextFile::TTextFile(std::string text) : FText(std::move(text)), FLines(SplitLineViews(FText)) {}

std::shared_ptr<const TTextFile> TTextFile::Load(const std::string& fileName) {
    // Opened without waiting: a FIFO or a device would otherwise block here until a writer comes.
    const TDescriptor file(::open(fileName.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
    if (file.Handle() < 0) CannotOpen(fileName, errno);
    struct stat st {};
    if (::fstat(file.Handle(), &st) != 0) CannotOpen(fileName, errno);
    if (S_ISDIR(st.st_mode)) CannotOpen(fileName, "it is a directory");
    if (!S_ISREG(st.st_mode)) CannotOpen(fileName, "it is not a regular file");
    if (st.st_size > kMaxBytes)
        CannotOpen(fileName, "it is larger than 1 MiB");

    const TFileStamp stamp = StampOf(st);
    TReadFiles& read = ReadFiles();
    if (!TimeMayHideAChange(st.st_mtim)) {
        std::lock_guard lock(read.Lock);
        if (const auto* kept = read.Find(fileName, stamp)) return kept->File;
    }
    std::string bytes = ReadAll(fileName, file.Handle(), std::size_t(st.st_size));
    const std::size_t digest = Digest(bytes);
    std::lock_guard lock(read.Lock);
    if (const auto* kept = read.Find(fileName, stamp); kept && kept->BytesDigest == digest) return kept->File;
    auto text = std::make_shared<const TTextFile>(DecodeText(std::move(bytes)));
    read.Keep({fileName, stamp, digest, text});
    return text;
}

} // namespace platform
