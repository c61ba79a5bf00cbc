// Text of files: UTF-8 validation and Windows-1252 decoding.
#include "platform/TextEncoding.h"

#include <cstdint>
#include <cstring>
#include <utility>

namespace platform {
namespace {

// Code points of bytes 0x80..0x9F in Windows-1252; 0 where the code page leaves a byte undefined
// (those map to the same-numbered C1 control, as Windows itself does).
constexpr std::uint16_t kHigh1252[32] = {
    0x20AC, 0,      0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0,      0x017D, 0,      0,      0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0,      0x017E, 0x0178,
};

void AppendUtf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out += char(cp);
    } else if (cp < 0x800) {
        out += char(0xC0 | cp >> 6);
        out += char(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += char(0xE0 | cp >> 12);
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    } else {
        out += char(0xF0 | cp >> 18);
        out += char(0x80 | ((cp >> 12) & 0x3F));
        out += char(0x80 | ((cp >> 6) & 0x3F));
        out += char(0x80 | (cp & 0x3F));
    }
}

} // namespace

bool IsValidUtf8(std::string_view bytes) {
    std::size_t i = 0;
    while (i < bytes.size()) {
        // Plain ASCII, most of any text, is passed over eight bytes at a time.
        std::uint64_t eight;
        if (i + 8 <= bytes.size() &&
            (std::memcpy(&eight, bytes.data() + i, 8), (eight & 0x8080808080808080u) == 0)) {
            i += 8;
            continue;
        }
        const auto b = static_cast<unsigned char>(bytes[i]);
        std::size_t extra;
        std::uint32_t cp;
        if (b < 0x80) {
            ++i;
            continue;
        } else if ((b & 0xE0) == 0xC0) {
            extra = 1, cp = b & 0x1F;
        } else if ((b & 0xF0) == 0xE0) {
            extra = 2, cp = b & 0x0F;
        } else if ((b & 0xF8) == 0xF0) {
            extra = 3, cp = b & 0x07;
        } else {
            return false;
        }
        if (i + extra >= bytes.size()) return false;
        for (std::size_t k = 1; k <= extra; ++k) {
            const auto c = static_cast<unsigned char>(bytes[i + k]);
            if ((c & 0xC0) != 0x80) return false;
            cp = cp << 6 | (c & 0x3F);
        }
        // Overlong forms, surrogates and values past the last code point are not UTF-8.
        static constexpr std::uint32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kSmallest[extra] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += extra + 1;
    }
    return true;
}

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

void AppendWindows1252(std::string& out, std::string_view bytes) {
    for (char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x80 && b < 0xA0 && kHigh1252[b - 0x80])
            AppendUtf8(out, kHigh1252[b - 0x80]);
        else
            AppendUtf8(out, b);
    }
}

// Where the line starting at `from` ends: the next CR or LF, or the end of the text. (A plain loop:
// find_first_of calls memchr once per character, which made this the slowest part of reading.)
std::size_t LineEnd(std::string_view text, std::size_t from) {
    while (from < text.size() && text[from] != '\r' && text[from] != '\n') ++from;
    return from;
}

// Decodes line by line; CR and LF never occur inside a UTF-8 sequence, so they split safely.
std::string DecodeLines(std::string_view bytes) {
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 4);
    std::size_t start = 0;
    while (start < bytes.size()) {
        const std::size_t end = LineEnd(bytes, start);
        const std::string_view line = bytes.substr(start, end - start);
        if (IsValidUtf8(line))
            out += line;
        else
            AppendWindows1252(out, line);
        for (start = end; start < bytes.size() && (bytes[start] == '\r' || bytes[start] == '\n'); ++start)
            out += bytes[start];
    }
    return out;
}

} // namespace

TByteOrderMark ByteOrderMarkOf(std::string_view bytes, std::size_t& length) {
    length = 0;
    if (bytes.starts_with(kByteOrderMark)) {
        length = kByteOrderMark.size();
        return TByteOrderMark::Utf8;
    }
    if (bytes.starts_with("\xFF\xFE")) {
        length = 2;
        return TByteOrderMark::Utf16LittleEndian;
    }
    if (bytes.starts_with("\xFE\xFF")) {
        length = 2;
        return TByteOrderMark::Utf16BigEndian;
    }
    return TByteOrderMark::None;
}

std::string DecodeLine(std::string_view bytes) {
    if (IsValidUtf8(bytes)) return std::string(bytes);
    std::string out;
    AppendWindows1252(out, bytes);
    return out;
}

std::string DecodeUtf16(std::string_view bytes, bool bigEndian) {
    std::string out;
    out.reserve(bytes.size());
    const auto unit = [&](std::size_t i) -> std::uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]), b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? std::uint32_t(a << 8 | b) : std::uint32_t(b << 8 | a);
    };
    const std::size_t end = bytes.size() & ~std::size_t(1);
    for (std::size_t i = 0; i < end; i += 2) {
        std::uint32_t cp = unit(i);
        if (cp >= 0xD800 && cp <= 0xDBFF && i + 2 < end && unit(i + 2) >= 0xDC00 && unit(i + 2) <= 0xDFFF) {
            cp = 0x10000 + ((cp - 0xD800) << 10) + (unit(i + 2) - 0xDC00);
            i += 2;
        } else if (cp >= 0xD800 && cp <= 0xDFFF) {
            cp = 0xFFFD;
        }
        AppendUtf8(out, cp);
    }
    return out;
}

std::string DecodeText(std::string_view bytes) {
    std::size_t mark = 0;
    const TByteOrderMark kind = ByteOrderMarkOf(bytes, mark);
    if (kind == TByteOrderMark::Utf16LittleEndian || kind == TByteOrderMark::Utf16BigEndian)
        return DecodeUtf16(bytes.substr(mark), kind == TByteOrderMark::Utf16BigEndian);
    bytes.remove_prefix(mark);
    return IsValidUtf8(bytes) ? std::string(bytes) : DecodeLines(bytes);
}

std::string DecodeText(std::string&& bytes) {
    std::size_t mark = 0;
    const TByteOrderMark kind = ByteOrderMarkOf(bytes, mark);
    if (kind != TByteOrderMark::None && kind != TByteOrderMark::Utf8)
        return DecodeText(std::string_view(bytes));
    // A file that is UTF-8 throughout, the usual case, is kept without a copy.
    bytes.erase(0, mark);
    return IsValidUtf8(bytes) ? std::move(bytes) : DecodeLines(bytes);
}

std::vector<std::string_view> SplitLineViews(std::string_view text) {
    // Sized once: growing by doubling would hold up to twice the views for a moment.
    std::size_t ends = 1;
    for (std::size_t i = 0; i < text.size(); ++i)
        ends += text[i] == '\n' || (text[i] == '\r' && (i + 1 == text.size() || text[i + 1] != '\n'));
    std::vector<std::string_view> lines;
    lines.reserve(ends);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = LineEnd(text, start);
        if (end == text.size()) {
            lines.push_back(text.substr(start));
            break;
        }
        lines.push_back(text.substr(start, end - start));
        start = end + 1;
        if (text[end] == '\r' && start < text.size() && text[start] == '\n') ++start;
    }
    return lines;
}

std::vector<std::string> SplitLines(std::string_view text) {
    const auto views = SplitLineViews(text);
    return {views.begin(), views.end()};
}

std::string_view Utf8Prefix(std::string_view text, std::size_t count) {
    std::size_t i = 0;
    for (std::size_t n = 0; n < count && i < text.size(); ++n) {
        ++i;
        while (i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80) ++i;
    }
    return text.substr(0, i);
}

} // namespace platform
