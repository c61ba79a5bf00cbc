// Byte streams over POSIX files and memory.
#include "platform/Stream.h"

#include "LinkRule.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

// Size is found by seeking to the end and back. On a read-ahead stream these seeks only change
// FPosition, and the end comes from fstat.
std::int64_t TStream::Size() {
    const std::int64_t here = Position();
    const std::int64_t end = Seek(0, TSeekOrigin::soEnd);
    Seek(here, TSeekOrigin::soBeginning);
    return end;
}

std::int64_t TStream::Remaining() {
    // This is clamped at zero, because a position sought past the end would otherwise give a
    // negative count.
    return std::max<std::int64_t>(0, Size() - Position());
}

void TStream::ReadBuffer(void* buffer, std::size_t count) {
    // A zero count never calls Read, and any short read, including one at end of file, throws
    // EReadError.
    if (count != 0 && Read(buffer, count) != count) throw EReadError();
}

void TStream::WriteBuffer(const void* buffer, std::size_t count) {
    if (count != 0 && Write(buffer, count) != count) throw EWriteError();
}

// --- TFileStream -----------------------------------------------------------------------------

namespace {

// Large enough that reading a file byte by byte costs little more than reading it whole.
constexpr std::size_t kReadAhead = std::size_t(64) << 10;

} // namespace

TFileStream::TFileStream(const std::string& fileName, TMode mode) : FFileName(fileName) {
    // Only the two read modes open for reading; every other mode creates the file or truncates it
    // to empty.
    if (mode == TMode::OpenRead || mode == TMode::OpenReadGuarded) {
        // Opened without waiting: a FIFO or device would otherwise block here until a writer comes.
        constexpr int kFlags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
        if (mode == TMode::OpenRead) {
            FHandle = ::open(fileName.c_str(), kFlags);
        } else {
            // The guarded mode opens the resolved final name inside its folder's handle with
            // O_NOFOLLOW, so a symbolic link in that place makes the open fail.
            const auto name =
                detail::ResolveName(fileName, detail::TLinkHandling::Follow, detail::TPurpose::Read);
            // Setting errno here makes the message below read as a missing file rather than as
            // some stale error.
            if (!name.Exists) errno = ENOENT;
            FHandle = name.Exists ? ::openat(name.Folder.Get(), name.Name.c_str(), kFlags | O_NOFOLLOW) : -1;
        }
        if (FHandle < 0) throw EFOpenError("Cannot open file \"" + fileName + "\". " + std::strerror(errno));
        struct stat st {};
        // If fstat fails, st stays zeroed and S_ISDIR is false, so the message says the file is
        // not a regular file.
        if (::fstat(FHandle, &st) != 0 || !S_ISREG(st.st_mode)) {
            const bool folder = S_ISDIR(st.st_mode);
            Close();
            throw EFOpenError("Cannot open file \"" + fileName +
                              "\": " + (folder ? "it is a directory" : "it is not a regular file"));
        }
        // A non-empty FAhead is what switches Read and Seek to the read-ahead path. Write streams
        // and streams built from a descriptor have no buffer and use the descriptor's own offset.
        FAhead.resize(kReadAhead);
    } else {
        FHandle = ::open(fileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0)
            throw EFCreateError("Cannot create file \"" + fileName + "\". " + std::strerror(errno));
    }
}

// The stream takes ownership of fd and closes it when destroyed; it has no read-ahead buffer.
TFileStream::TFileStream(std::string fileName, int fd) : FFileName(std::move(fileName)), FHandle(fd) {}

TFileStream::~TFileStream() {
    Close();
}

std::uint32_t TFileStream::Mode() const {
    struct stat st {};
    if (::fstat(FHandle, &st) != 0)
        throw EStreamError("Cannot examine \"" + FFileName + "\". " + std::strerror(errno));
    return st.st_mode;
}

void TFileStream::Close() {
    // Resetting the handle to -1 makes a second Close, or the destructor after Close, do nothing.
    if (FHandle >= 0) ::close(FHandle);
    FHandle = -1;
}

// pread leaves the descriptor's offset alone. The loop retries on EINTR and partial reads, and
// stops at end of file or on an error, returning the bytes read so far.
std::size_t TFileStream::ReadAt(std::int64_t position, void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::pread(FHandle, static_cast<char*>(buffer) + done, count - done,
                                  off_t(position + std::int64_t(done)));
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

std::size_t TFileStream::Read(void* buffer, std::size_t count) {
    if (FAhead.empty()) {
        std::size_t done = 0;
        while (done < count) {
            const ssize_t n = ::read(FHandle, static_cast<char*>(buffer) + done, count - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) break;
            done += std::size_t(n);
        }
        return done;
    }
    auto* out = static_cast<std::uint8_t*>(buffer);
    std::size_t done = 0;
    while (done < count) {
        // The offset is measured from the buffer's start; a negative offset, or one at or past the
        // bytes filled, is a miss.
        const std::int64_t offset = FPosition - FAheadStart;
        if (offset < 0 || offset >= std::int64_t(FAheadBytes)) {
            // A large read goes straight to the file; a small one refills the read-ahead here.
            if (count - done >= FAhead.size()) {
                // A miss with at least 64 KiB still wanted goes straight to the file. For example,
                // a miss with 100 KiB wanted bypasses the buffer, while one with 10 bytes wanted
                // refills it.
                const std::size_t n = ReadAt(FPosition, out + done, count - done);
                FPosition += std::int64_t(n);
                return done + n;
            }
            FAheadStart = FPosition;
            FAheadBytes = ReadAt(FPosition, FAhead.data(), FAhead.size());
            // Nothing could be read at FPosition, which means end of file or an error, so Read
            // returns a short count.
            if (FAheadBytes == 0) break;
            continue;
        }
        // With FAheadStart 0, 65536 bytes filled, FPosition 65530 and count 10, this copies 6
        // bytes; the next pass misses and refills the buffer from 65536.
        const std::size_t n = std::min(count - done, FAheadBytes - std::size_t(offset));
        std::memcpy(out + done, FAhead.data() + offset, n);
        FPosition += std::int64_t(n);
        done += n;
    }
    return done;
}

std::size_t TFileStream::Write(const void* buffer, std::size_t count) {
    std::size_t done = 0;
    while (done < count) {
        const ssize_t n = ::write(FHandle, static_cast<const char*>(buffer) + done, count - done);
        if (n < 0 && errno == EINTR) continue;
        // The error code is kept in FWriteError, and the short count makes WriteBuffer throw.
        if (n < 0) FWriteError = errno;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    return done;
}

std::int64_t TFileStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const auto failed = [this] {
        throw EStreamError("Seek failed in \"" + FFileName + "\". " + std::strerror(errno));
    };
    if (FAhead.empty()) {
        const int whence = origin == TSeekOrigin::soBeginning ? SEEK_SET
                           : origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                              : SEEK_END;
        const off_t result = ::lseek(FHandle, off_t(offset), whence);
        if (result < 0) failed();
        return result;
    }
    // Read ahead: the position is ours, and the next read starts there.
    std::int64_t target = offset;
    if (origin == TSeekOrigin::soCurrent) {
        target += FPosition;
    } else if (origin == TSeekOrigin::soEnd) {
        struct stat st {};
        if (::fstat(FHandle, &st) != 0) failed();
        // The end is taken from fstat on every call, so a file that grew since it was opened is
        // seen at its current size.
        target += st.st_size;
    }
    if (target < 0) {
        errno = EINVAL;
        failed();
    }
    FPosition = target;
    return target;
}

// --- TMemoryStream ---------------------------------------------------------------------------

TMemoryStream::TMemoryStream(const void* data, std::size_t size)
    : FBytes(static_cast<const std::uint8_t*>(data), static_cast<const std::uint8_t*>(data) + size) {}

std::size_t TMemoryStream::Read(void* buffer, std::size_t count) {
    // A position at or past the end reads nothing and leaves the stream where it is.
    const std::size_t n = FPosition >= FBytes.size() ? 0 : std::min(count, FBytes.size() - FPosition);
    if (n) std::memcpy(buffer, FBytes.data() + FPosition, n);
    FPosition += n;
    return n;
}

std::size_t TMemoryStream::Write(const void* buffer, std::size_t count) {
    if (count == 0) return 0;
    // A write past the end grows the bytes first, and any gap before FPosition is filled with
    // zeros by resize.
    if (FPosition + count > FBytes.size()) FBytes.resize(FPosition + count);
    std::memcpy(FBytes.data() + FPosition, buffer, count);
    FPosition += count;
    return count;
}

std::int64_t TMemoryStream::Seek(std::int64_t offset, TSeekOrigin origin) {
    const std::int64_t base = origin == TSeekOrigin::soBeginning ? 0
                              : origin == TSeekOrigin::soCurrent ? std::int64_t(FPosition)
                                                                 : std::int64_t(FBytes.size());
    const std::int64_t target = base + offset;
    if (target < 0) throw EStreamError("Seek before the start of a memory stream");
    // Only negative targets are rejected; a position past the end is kept and later reads return
    // 0.
    FPosition = std::size_t(target);
    return target;
}

} // namespace platform
