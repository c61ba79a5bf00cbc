// The bounded byte reader: refills of 1024 bytes, exact and partial reads, positions and the
// format's end-of-file error.
#include "formats/ByteReader.h"

#include "pgraphic/Messages.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>
#include <numeric>
#include <stdexcept>
#include <vector>

namespace pg {
namespace {

// A separate exception type lets the tests tell a throw from the end-of-data handler apart from
// the library's own EPixelGraphic, which the last test expects when the handler returns instead.
class EEndOfTestData : public std::runtime_error {
public:
    EEndOfTestData() : std::runtime_error("TEST: Unexpected end of file") {}
};
// Passed to each TByteReader as its end-of-data handler; the tests expect its throw to leave the
// reader call that ran out.
[[noreturn]] void EndOfTestData() {
    throw EEndOfTestData();
}

// A memory stream that records how many bytes each read asked for.
class TCountingStream : public platform::TMemoryStream {
public:
    using TMemoryStream::TMemoryStream;
    // Logs each requested count before delegating, so a test can check the size of every refill
    // the reader asks for.
    std::size_t Read(void* buffer, std::size_t count) override {
        Requests.push_back(count);
        return TMemoryStream::Read(buffer, count);
    }
    // One entry per Read call, in call order.
    std::vector<std::size_t> Requests;
};

std::vector<std::uint8_t> Counting(std::size_t n) {
    std::vector<std::uint8_t> bytes(n);
    // The i / 256 term keeps bytes 256 apart distinct: without it byte 256 would be 1792 mod 256 =
    // 0, the same as byte 0; with it, it is 1.
    for (std::size_t i = 0; i < n; ++i) bytes[i] = std::uint8_t(i * 7 + i / 256);
    return bytes;
}

// 2500 bytes take three refills of 1024 each: the third yields only 452 bytes, and the next Byte()
// makes a fourth request that yields nothing.
TEST(ByteReader, ReadsByteByByteThroughRefillsOf1024AndFailsWhenARefillBringsNothing) {
    const auto data = Counting(2500);
    TCountingStream stream(data);
    TByteReader reader(stream, EndOfTestData);
    for (std::size_t i = 0; i < data.size(); ++i) {
        ASSERT_EQ(reader.Byte(), data[i]) << i;
        ASSERT_EQ(reader.Position(), std::int64_t(i + 1));
    }
    // Checked before the failing Byte() below, whose refill would add a fourth request.
    EXPECT_EQ(stream.Requests, (std::vector<std::size_t>{1024, 1024, 1024}));
    EXPECT_EQ(reader.Remaining(), 0);
    EXPECT_THROW(reader.Byte(), EEndOfTestData);
}

// The leading 0xEE is skipped by the stream position, so reading begins at 0x01; the reads below
// use 2 + 2 + 4 + 4 = 12 bytes, exactly what remains.
TEST(ByteReader, StartsAtTheStreamPositionAndAssemblesValuesInBothByteOrders) {
    platform::TMemoryStream stream(std::vector<std::uint8_t>{0xEE, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07,
                                                             0x08, 0x09, 0x0A, 0x0B, 0x0C});
    stream.SetPosition(1);
    TByteReader reader(stream, EndOfTestData);
    // Little-endian: 01 02 gives 0x0201.
    EXPECT_EQ(reader.LE16(), 0x0201);
    EXPECT_EQ(reader.BE16(), 0x0304);
    EXPECT_EQ(reader.LE32(), 0x08070605u);
    EXPECT_EQ(reader.BE32(), 0x090A0B0Cu);
    // Nothing is left, so even a 2-byte value hits the handler.
    EXPECT_THROW(reader.LE16(), EEndOfTestData);
}

TEST(ByteReader, BlockReadsMixBufferedAndDirectBytesAndFailOnlyWhenShort) {
    const auto data = Counting(5000);
    struct TCase {
        std::size_t Before; // bytes taken one by one first
        std::size_t Block;
    };
    // 3 + 1021 ends exactly where the first 1024-byte refill ends, 3 + 1022 crosses it by one,
    // 1024 + 2048 starts on a refill boundary, and 0 + 5000 takes the whole stream.
    for (const TCase c : {TCase{0, 10}, TCase{3, 1021}, TCase{3, 1022}, TCase{100, 3000}, TCase{1024, 2048},
                          TCase{0, 5000}}) {
        platform::TMemoryStream stream(data);
        TByteReader reader(stream, EndOfTestData);
        for (std::size_t i = 0; i < c.Before; ++i) reader.Byte();
        std::vector<std::uint8_t> block(c.Block);
        reader.Read(block);
        EXPECT_TRUE(std::equal(block.begin(), block.end(), data.begin() + std::ptrdiff_t(c.Before)))
            << c.Before << "+" << c.Block;
        EXPECT_EQ(reader.Position(), std::int64_t(c.Before + c.Block));
        // When the block reaches the end of the data there is no following byte to check.
        if (c.Before + c.Block < data.size()) {
            EXPECT_EQ(reader.Byte(), data[c.Before + c.Block]);
        }
    }

    platform::TMemoryStream stream(data);
    TByteReader reader(stream, EndOfTestData);
    // This leaves 1000 of the 5000 bytes.
    reader.Skip(4000);
    std::vector<std::uint8_t> block(1500);
    // ReadSome returns the count it got, 1000 here, and does not call the handler.
    EXPECT_EQ(reader.ReadSome(block), 1000u); // a truncated block keeps what there was
    EXPECT_EQ(block[999], data[4999]);
    // A backward seek to 4990 leaves 10 bytes, one short of the 11 asked for next.
    reader.Seek(4990);
    EXPECT_THROW(reader.Read(std::span(block).first(11)), EEndOfTestData);
}

TEST(ByteReader, SeekAndSkipMoveTheNextByteAndSkippingPastTheEndFails) {
    const auto data = Counting(3000);
    platform::TMemoryStream stream(data);
    TByteReader reader(stream, EndOfTestData);
    reader.Byte();
    // After one Byte() the first refill holds 1024 bytes, so skipping 10 stays inside it: the next
    // byte is data[11].
    reader.Skip(10); // inside the buffer
    EXPECT_EQ(reader.Byte(), data[11]);
    // 12 bytes have been read so far, plus 2000 skipped, gives position 2012.
    reader.Skip(2000); // beyond it
    EXPECT_EQ(reader.Position(), 2012);
    EXPECT_EQ(reader.Byte(), data[2012]);
    reader.Seek(2999);
    EXPECT_EQ(reader.Remaining(), 1);
    EXPECT_EQ(reader.Byte(), data[2999]);
    // Seek also moves backwards, to a position already consumed.
    reader.Seek(5);
    EXPECT_EQ(reader.Byte(), data[5]);
    // From position 6, only 2994 bytes remain, fewer than 3000.
    EXPECT_THROW(reader.Skip(3000), EEndOfTestData);
}

// The Get functions read a field at an offset inside a block already taken, and throw
// std::out_of_range when the field would run past the block's end.
TEST(ByteReader, FieldsOfATakenBlockAreCheckedAgainstTheBlock) {
    const std::uint8_t header[] = {0x34, 0x12, 0x78, 0x56};
    EXPECT_EQ(GetLE16(header, 0), 0x1234);
    EXPECT_EQ(GetLE32(header, 0), 0x56781234u);
    EXPECT_EQ(GetBE16(header, 2), 0x7856);
    EXPECT_EQ(GetBE32(header, 0), 0x34127856u);
    // Offset 3 + 2 bytes needs 5 bytes of a 4-byte block; likewise 1 + 4 on the next line.
    EXPECT_THROW(GetLE16(header, 3), std::out_of_range);
    EXPECT_THROW(GetBE32(header, 1), std::out_of_range);
    // An offset near the maximum, where offset + 4 wraps round to 2 in unsigned arithmetic, must
    // still be rejected.
    EXPECT_THROW(GetLE32(header, std::size_t(-2)), std::out_of_range);
}

TEST(ByteReader, AHandlerThatReturnsStillEndsTheRead) {
    platform::TMemoryStream stream;
    // On the empty stream the first Byte() reaches the end at once.
    TByteReader reader(stream, [] {});
    EXPECT_THROW(reader.Byte(), EPixelGraphic);
}

} // namespace
} // namespace pg
