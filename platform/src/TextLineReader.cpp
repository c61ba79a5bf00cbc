// Text files read line by line through a buffer of their bytes.
#include "platform/TextLineReader.h"

#include <algorithm>
#include <cstring>

namespace platform {
namespace {

constexpr std::size_t kBufferBytes = std::size_t(64) << 10;

// The code unit at `p` (one byte, or two in the given order).
std::uint32_t UnitAt(const char* p, std::size_t unit, bool bigEndian) {
    const auto a = static_cast<unsigned char>(p[0]);
    if (unit == 1) return a;
    const auto b = static_cast<unsigned char>(p[1]);
    return bigEndian ? std::uint32_t(a << 8 | b) : std::uint32_t(b << 8 | a);
}

// The longest start of `raw` that ends on a whole character, at most `limit` bytes.
std::size_t WholeCharacters(std::string_view raw, std::size_t limit, std::size_t unit, bool bigEndian) {
    std::size_t end = std::min(raw.size(), limit) / unit * unit;
    if (unit == 2) {
        // A high surrogate whose partner was cut off goes as well.
        if (end >= 2) {
            const std::uint32_t last = UnitAt(raw.data() + end - 2, 2, bigEndian);
            if (last >= 0xD800 && last <= 0xDBFF) end -= 2;
        }
        return end;
    }
    // Back to the start of a UTF-8 sequence that the limit cuts.
    std::size_t back = end;
    while (back > 0 && end - back < 4 && (static_cast<unsigned char>(raw[back - 1]) & 0xC0) == 0x80) --back;
    if (back > 0 && end - back < 4) {
        const auto lead = static_cast<unsigned char>(raw[back - 1]);
        const std::size_t length = lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
        if (length > end - back + 1) end = back - 1;
    }
    return end;
}

} // namespace

TTextLineReader::TTextLineReader(const std::string& fileName)
    : FFile(fileName, TFileStream::TMode::OpenRead), FBuffer(kBufferBytes) {
    Rewind();
}

void TTextLineReader::Rewind() {
    FFile.SetPosition(0);
    FBegin = FEnd = 0;
    FAtEnd = FSkipLineFeed = false;
    FRaw.clear();
    Fill();
    std::size_t mark = 0;
    FMark = ByteOrderMarkOf(std::string_view(FBuffer.data(), FEnd), mark);
    FUnit = FMark == TByteOrderMark::Utf16LittleEndian || FMark == TByteOrderMark::Utf16BigEndian ? 2 : 1;
    FBegin = mark;
}

// Moves the unread bytes to the buffer's start and reads more behind them; false when nothing
// more came.
bool TTextLineReader::Fill() {
    const std::size_t left = FEnd - FBegin;
    std::memmove(FBuffer.data(), FBuffer.data() + FBegin, left);
    FBegin = 0;
    FEnd = left;
    const std::size_t n = FFile.Read(FBuffer.data() + FEnd, FBuffer.size() - FEnd);
    FEnd += n;
    return n > 0;
}

std::string_view TTextLineReader::Decoded(std::string_view raw) {
    if (FUnit == 2) {
        FLine = DecodeUtf16(raw, FMark == TByteOrderMark::Utf16BigEndian);
        return FLine;
    }
    if (IsValidUtf8(raw)) return raw;
    FLine = DecodeLine(raw);
    return FLine;
}

std::size_t TTextLineReader::SkipEmptyLines(std::size_t most) {
    const bool bigEndian = FMark == TByteOrderMark::Utf16BigEndian;
    std::size_t skipped = 0;
    while (skipped < most) {
        if (FEnd - FBegin < FUnit && (FAtEnd || !Fill())) {
            FAtEnd = true;
            break;
        }
        if (FEnd - FBegin < FUnit) continue;
        // The usual runs of empty lines eight bytes at a time: eight LF, four CR LF or eight CR.
        if (FUnit == 1)
            for (std::uint64_t word; most - skipped >= 8 && FEnd - FBegin >= 8; FBegin += 8) {
                std::memcpy(&word, FBuffer.data() + FBegin, 8);
                if (word == 0x0D0D0D0D0D0D0D0D) {
                    skipped += 8;
                    FSkipLineFeed = true;
                } else if (FSkipLineFeed || (word != 0x0A0A0A0A0A0A0A0A && word != 0x0A0D0A0D0A0D0A0D)) {
                    break;
                } else {
                    skipped += word == 0x0A0A0A0A0A0A0A0A ? 8 : 4;
                }
            }
        if (FEnd - FBegin < FUnit) continue;
        const std::uint32_t unit = UnitAt(FBuffer.data() + FBegin, FUnit, bigEndian);
        if (unit == '\n' && FSkipLineFeed) {
            FSkipLineFeed = false; // the second half of a CR LF
        } else if (unit == '\n' || unit == '\r') {
            FSkipLineFeed = unit == '\r';
            ++skipped;
        } else {
            break;
        }
        FBegin += FUnit;
    }
    return skipped;
}

bool TTextLineReader::Next(std::string_view& line) {
    const bool bigEndian = FMark == TByteOrderMark::Utf16BigEndian;
    FRaw.clear();
    bool cut = false;      // the line is longer than kMaxLineBytes
    bool started = false;  // some part of a line has been seen
    for (;;) {
        if (FEnd - FBegin < FUnit) {
            if (FAtEnd || !Fill()) {
                FAtEnd = true;
                if (!started) return false;
                line = Decoded(FRaw);
                return true;
            }
            continue;
        }
        if (FSkipLineFeed) {
            FSkipLineFeed = false;
            if (UnitAt(FBuffer.data() + FBegin, FUnit, bigEndian) == '\n') {
                FBegin += FUnit;
                continue;
            }
        }
        // Find the end of the line in the buffer.
        std::size_t at = FBegin;
        std::uint32_t unit = 0;
        const std::size_t last = FEnd - FUnit;
        if (FUnit == 1) {
            while (at <= last && (unit = static_cast<unsigned char>(FBuffer[at])) != '\n' && unit != '\r' &&
                   unit != 0)
                ++at;
        } else {
            while (at <= last && (unit = UnitAt(FBuffer.data() + at, 2, bigEndian)) != '\n' && unit != '\r' &&
                   unit != 0)
                at += 2;
        }
        const bool ended = at <= last;
        const std::string_view piece(FBuffer.data() + FBegin, at - FBegin);
        if (!started && ended && piece.size() <= kMaxLineBytes) {
            // The usual case: the whole line lies in the buffer.
            FBegin = at;
        } else {
            started = true;
            if (!cut) {
                const std::size_t room = kMaxLineBytes - FRaw.size();
                if (piece.size() > room) {
                    FRaw.append(piece.substr(0, room));
                    FRaw.resize(WholeCharacters(FRaw, kMaxLineBytes, FUnit, bigEndian));
                    cut = true;
                } else {
                    FRaw.append(piece);
                }
            }
            FBegin = at;
            if (!ended) continue;
        }
        // `unit` ends the line: a NUL ends the text as well.
        FBegin += FUnit;
        if (unit == 0) {
            FAtEnd = true;
            FBegin = FEnd;
            if (piece.empty() && !started) return false;
        }
        FSkipLineFeed = unit == '\r';
        line = Decoded(started ? std::string_view(FRaw) : piece);
        return true;
    }
}

} // namespace platform
