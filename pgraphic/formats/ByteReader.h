// TByteReader: the one way the format readers take bytes from an untrusted stream.
#pragma once

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

namespace platform {
class TStream;
}

namespace pg {

// Reads a stream through a buffer of 1024 bytes and knows when the data has run out: every read
// either delivers all the bytes asked for or raises the format's own "Unexpected end of file".
// Multi-byte values are assembled here, so no reader does pointer arithmetic into file data.
class TByteReader {
public:
    // Raises the format's end-of-file exception; must not return.
    using TEndOfFile = void (*)();
    static constexpr std::size_t kBufferSize = 1024;

    // Starts at the stream's current position with an empty buffer.
    TByteReader(platform::TStream& stream, TEndOfFile endOfFile);
    TByteReader(const TByteReader&) = delete;
    TByteReader& operator=(const TByteReader&) = delete;

    // The next byte; an empty buffer is refilled with up to 1024 bytes first.
    std::uint8_t Byte() {
        if (FNext == FEnd) Refill();
        return FBuffer[FNext++];
    }
    // The bytes waiting in the buffer, never none: an empty buffer is refilled first. A decoder
    // that takes several at once says how many with Consume.
    std::span<const std::uint8_t> Buffered() {
        if (FNext == FEnd) Refill();
        return std::span<const std::uint8_t>(FBuffer).subspan(FNext, FEnd - FNext);
    }
    // Drops `count` of the bytes Buffered() showed.
    void Consume(std::size_t count) { FNext += std::min(count, FEnd - FNext); }

    std::uint16_t LE16();
    std::uint32_t LE32();
    std::uint16_t BE16();
    std::uint32_t BE32();

    // Exactly `out.size()` bytes. Large requests bypass the buffer once it is drained.
    void Read(std::span<std::uint8_t> out);
    // Up to `out.size()` bytes; returns how many there were (a truncated file keeps its data).
    std::size_t ReadSome(std::span<std::uint8_t> out);
    // Drops `count` bytes; fails like a read when fewer are left.
    void Skip(std::int64_t count);

    // Stream position of the next byte this reader returns.
    std::int64_t Position() const;
    // Continues at an absolute stream position; the buffer starts empty there.
    void Seek(std::int64_t position);
    // Bytes between Position() and the end of the stream.
    std::int64_t Remaining() const;

private:
    void Refill();
    [[noreturn]] void EndOfFile() const;

    platform::TStream& FStream;
    TEndOfFile FEndOfFile;
    std::array<std::uint8_t, kBufferSize> FBuffer{};
    std::size_t FNext = 0;
    std::size_t FEnd = 0;
};

// Values inside a block the reader has already taken (a fixed-size header); `at` is checked
// against the block, so a field beyond it is a programming error, never a read past the data.
std::uint16_t GetLE16(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint32_t GetLE32(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint16_t GetBE16(std::span<const std::uint8_t> bytes, std::size_t at);
std::uint32_t GetBE32(std::span<const std::uint8_t> bytes, std::size_t at);

} // namespace pg
