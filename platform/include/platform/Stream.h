// Byte streams: the abstract stream with complete reads and writes, files and memory.
#pragma once

#include "Export.h" // beside this header, also where the image library installs it

#include <cstddef>
#include <cstdint>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace platform {

class PLATFORM_EXPORT EStreamError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};
// Read and write errors say what went wrong where the one who raises them knows more.
class PLATFORM_EXPORT EReadError : public EStreamError {
public:
    EReadError() : EStreamError("Stream read error") {}
    explicit EReadError(const std::string& message) : EStreamError(message) {}
};
class PLATFORM_EXPORT EWriteError : public EStreamError {
public:
    EWriteError() : EStreamError("Stream write error") {}
    explicit EWriteError(const std::string& message) : EStreamError(message) {}
};
class PLATFORM_EXPORT EFOpenError : public EStreamError {
public:
    using EStreamError::EStreamError;
};
class PLATFORM_EXPORT EFCreateError : public EStreamError {
public:
    using EStreamError::EStreamError;
};

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class PLATFORM_EXPORT TStream {
public:
    virtual ~TStream() = default;

    // Transfers up to `count` bytes and returns how many were transferred (0 at the end).
    virtual std::size_t Read(void* buffer, std::size_t count) = 0;
    virtual std::size_t Write(const void* buffer, std::size_t count) = 0;
    // Moves the position and returns the new one.
    virtual std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) = 0;

    std::int64_t Position() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(std::int64_t position) { Seek(position, TSeekOrigin::soBeginning); }
    std::int64_t Size();
    // Bytes between the position and the end; never negative.
    std::int64_t Remaining();

    // Reads or writes exactly `count` bytes, or raises EReadError / EWriteError.
    void ReadBuffer(void* buffer, std::size_t count);
    void WriteBuffer(const void* buffer, std::size_t count);
    void WriteBuffer(std::span<const std::uint8_t> bytes) { WriteBuffer(bytes.data(), bytes.size()); }
};

// A file opened read-only, or created (replacing any file of that name) for writing. A file opened
// for reading is read ahead in large blocks, so that many small reads cost no more than a few large
// ones; the position is always that of the next byte the caller gets. Only a regular file is opened
// for reading: a FIFO or device is refused, never waited on.
class PLATFORM_EXPORT TFileStream : public TStream {
public:
    enum class TMode {
        OpenRead,
        // Reading a file that is copied somewhere others may read: a link is followed only where a
        // replacing write would follow it, so that a planted link cannot expose a private file.
        OpenReadGuarded,
        Create
    };
    TFileStream(const std::string& fileName, TMode mode);
    ~TFileStream() override;
    TFileStream(const TFileStream&) = delete;
    TFileStream& operator=(const TFileStream&) = delete;

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    const std::string& FileName() const { return FFileName; }
    // The file's type and permission bits, as stat gives them.
    std::uint32_t Mode() const;
    // The system's error number of the last write that failed, 0 when none has.
    int WriteError() const { return FWriteError; }

protected:
    TFileStream(std::string fileName, int fd);
    int Handle() const { return FHandle; }
    void Close();
    int FWriteError = 0;

private:
    std::size_t ReadAt(std::int64_t position, void* buffer, std::size_t count);

    std::string FFileName;
    int FHandle = -1;
    // A file opened for reading is read at FPosition with pread; FAhead holds FAheadBytes bytes of
    // the file from FAheadStart on. FAhead is empty for a file opened for writing, which moves with
    // the descriptor.
    std::int64_t FPosition = 0;
    std::vector<std::uint8_t> FAhead;
    std::int64_t FAheadStart = 0;
    std::size_t FAheadBytes = 0;
};

// A growable stream in memory.
class PLATFORM_EXPORT TMemoryStream : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::vector<std::uint8_t> bytes) : FBytes(std::move(bytes)) {}
    TMemoryStream(const void* data, std::size_t size);

    std::size_t Read(void* buffer, std::size_t count) override;
    std::size_t Write(const void* buffer, std::size_t count) override;
    std::int64_t Seek(std::int64_t offset, TSeekOrigin origin) override;
    const std::vector<std::uint8_t>& Bytes() const { return FBytes; }
    std::vector<std::uint8_t> TakeBytes() { return std::move(FBytes); }

private:
    std::vector<std::uint8_t> FBytes;
    std::size_t FPosition = 0;
};

} // namespace platform
