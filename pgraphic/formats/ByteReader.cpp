// The bounded byte reader shared by the format readers.
#include "formats/ByteReader.h"

#include "pgraphic/Messages.h"
#include "platform/Stream.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace pg {

TByteReader::TByteReader(platform::TStream& stream, TEndOfFile endOfFile)
    : FStream(stream), FEndOfFile(endOfFile) {}

void TByteReader::EndOfFile() const {
    FEndOfFile();
    // Only reached when a format's handler returned: the data has run out all the same.
    PGRaise<EPGFileCut>(msg::UnexpectedEndOfFile);
}

void TByteReader::Refill() {
    FNext = 0;
    FEnd = FStream.Read(FBuffer.data(), FBuffer.size());
    // A short read is fine and just ends the buffer earlier; only a read of zero bytes means
    // nothing is left, and that raises.
    if (FEnd == 0) EndOfFile();
}

std::uint16_t TByteReader::LE16() {
    // The low byte goes into its own variable first because the order in which the two operands of
    // | are evaluated is unspecified; bytes 34 12 give 0x1234.
    const std::uint8_t lo = Byte();
    return std::uint16_t(lo | Byte() << 8);
}

std::uint32_t TByteReader::LE32() {
    const std::uint32_t lo = LE16();
    return lo | std::uint32_t(LE16()) << 16;
}

std::uint16_t TByteReader::BE16() {
    // Same ordering reason as LE16, high byte first: bytes 12 34 give 0x1234.
    const std::uint8_t hi = Byte();
    return std::uint16_t(hi << 8 | Byte());
}

std::uint32_t TByteReader::BE32() {
    const std::uint32_t hi = BE16();
    return hi << 16 | BE16();
}

std::size_t TByteReader::ReadSome(std::span<std::uint8_t> out) {
    const std::size_t buffered = std::min(out.size(), FEnd - FNext);
    std::memcpy(out.data(), FBuffer.data() + FNext, buffered);
    FNext += buffered;
    std::size_t done = buffered;
    if (done == out.size()) return done;
    // The buffer is empty now; a large rest goes straight into the caller's memory.
    if (out.size() - done >= kBufferSize) return done + FStream.Read(out.data() + done, out.size() - done);
    // A small rest takes one refill: with 500 asked and 200 buffered, the 300 missing bytes come
    // from the new buffer and what is left of it waits for later reads.
    FNext = 0;
    FEnd = FStream.Read(FBuffer.data(), FBuffer.size());
    // Unlike Read, this never raises: a refill that gets zero bytes just makes rest zero.
    const std::size_t rest = std::min(out.size() - done, FEnd);
    std::memcpy(out.data() + done, FBuffer.data(), rest);
    FNext = rest;
    return done + rest;
}

void TByteReader::Read(std::span<std::uint8_t> out) {
    if (ReadSome(out) != out.size()) EndOfFile();
}

void TByteReader::Skip(std::int64_t count) {
    if (count <= 0) return;
    const auto buffered = std::int64_t(FEnd - FNext);
    if (count <= buffered) {
        FNext += std::size_t(count);
        return;
    }
    // Seeking to the end before raising leaves the stream at its end rather than at its old
    // position.
    if (count > Remaining()) {
        Seek(FStream.Size());
        EndOfFile();
    }
    // Position() is evaluated before Seek empties the buffer, so the unread buffered bytes count
    // toward the skip.
    Seek(Position() + count);
}

std::int64_t TByteReader::Position() const {
    // The stream is already past the buffered bytes, so the unread ones are subtracted: a stream
    // at 1024 after one full refill from 0, with FNext at 10, gives 10.
    return FStream.Position() - std::int64_t(FEnd - FNext);
}

void TByteReader::Seek(std::int64_t position) {
    FStream.SetPosition(position);
    FNext = FEnd = 0;
}

std::int64_t TByteReader::Remaining() const {
    return std::max<std::int64_t>(0, FStream.Size() - Position());
}

namespace {

std::span<const std::uint8_t> Field(std::span<const std::uint8_t> bytes, std::size_t at, std::size_t size) {
    // Testing at > size first and then size - at < size means at + size is never computed and
    // cannot wrap; a 40-byte block with at 38 and size 4 throws.
    if (at > bytes.size() || bytes.size() - at < size) throw std::out_of_range("field beyond its block");
    return bytes.subspan(at, size);
}

} // namespace

std::uint16_t GetLE16(std::span<const std::uint8_t> bytes, std::size_t at) {
    const auto f = Field(bytes, at, 2);
    return std::uint16_t(f[0] | f[1] << 8);
}

std::uint32_t GetLE32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return GetLE16(bytes, at) | std::uint32_t(GetLE16(bytes, at + 2)) << 16;
}

std::uint16_t GetBE16(std::span<const std::uint8_t> bytes, std::size_t at) {
    const auto f = Field(bytes, at, 2);
    return std::uint16_t(f[0] << 8 | f[1]);
}

std::uint32_t GetBE32(std::span<const std::uint8_t> bytes, std::size_t at) {
    return std::uint32_t(GetBE16(bytes, at)) << 16 | GetBE16(bytes, at + 2);
}

} // namespace pg
