// Profile (INI) files with the behaviour of the Windows profile functions.
#include "platform/ProfileFile.h"

#include "platform/ReplacingFileStream.h"
#include "platform/TextEncoding.h"
#include "platform/TextFile.h"
#include "platform/TextLineReader.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <charconv>
#include <memory>
#include <sys/stat.h>
#include <vector>

namespace platform {
namespace {

// Strips only spaces and tabs from both ends; any other character, such as a trailing '\r', stays
// part of the text.
std::string_view Trim(std::string_view s) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!s.empty() && blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && blank(s.back())) s.remove_suffix(1);
    return s;
}

// Compares byte by byte after std::tolower, so "Main" matches "MAIN"; texts of different lengths
// never match.
bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Whether no file of that name exists (the name leads nowhere).
bool Missing(const std::string& fileName) {
    struct stat st {};
    // True only when stat fails with ENOENT or ENOTDIR; a file that exists but cannot be read, or
    // a stat that fails for any other reason, counts as present.
    return ::stat(fileName.c_str(), &st) != 0 && (errno == ENOENT || errno == ENOTDIR);
}

// The file's text and lines; no lines when the file cannot be read.
std::shared_ptr<const TTextFile> ReadLines(const std::string& fileName) {
    // Any stream error gives an empty text, so every read from such a file falls back to its
    // default.
    try {
        return TTextFile::Load(fileName);
    } catch (const EStreamError&) {
        return std::make_shared<const TTextFile>(std::string());
    }
}

// A value in matching double or single quotes stands without them, as Windows reads it.
std::string_view Unquoted(std::string_view value) {
    // Both ends must hold the same quote character and the value must have at least two
    // characters: a lone '"' or "'x\"" stays as it is.
    if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front())
        return value.substr(1, value.size() - 2);
    return value;
}

// "[name]" gives name; anything else is not a section header.
bool SectionName(std::string_view line, std::string_view& name) {
    line = Trim(line);
    // The header must begin with '[' once trimmed; anything after the first ']' is ignored, so "[
    // Main ] ; note" gives "Main".
    if (line.size() < 2 || line.front() != '[') return false;
    const auto close = line.find(']');
    if (close == std::string_view::npos) return false;
    name = Trim(line.substr(1, close - 1));
    return true;
}

// "key=value" gives key and value, both trimmed.
bool KeyValue(std::string_view line, std::string_view& key, std::string_view& value) {
    // Splits at the first '=', so "a=b=c" gives key "a" and value "b=c"; a line without '=' is not
    // a key line.
    const auto eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    key = Trim(line.substr(0, eq));
    value = Trim(line.substr(eq + 1));
    return true;
}

// Indices into the lines, each -1 when nothing was found.
struct TLocation {
    std::ptrdiff_t Section = -1;       // line of the section header
    std::ptrdiff_t Key = -1;           // line of the key
    std::ptrdiff_t LastInSection = -1; // last non-blank line of the section
};

template <class TLines>
TLocation Locate(const TLines& lines, std::string_view section, std::string_view key) {
    TLocation at;
    bool inside = false;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        std::string_view name;
        if (SectionName(lines[i], name)) {
            // Scanning stops at the first header after the wanted section, so a later section of
            // the same name is never seen.
            if (inside) break;
            if (SameText(name, section)) {
                inside = true;
                at.Section = at.LastInSection = std::ptrdiff_t(i);
            }
            continue;
        }
        if (!inside) continue;
        // LastInSection starts at the header and moves only over non-blank lines, so a new key
        // goes before the blank lines that separate sections.
        if (!Trim(lines[i]).empty()) at.LastInSection = std::ptrdiff_t(i);
        std::string_view k, v;
        // Only the first matching key is kept; later duplicates are ignored.
        if (at.Key < 0 && KeyValue(lines[i], k, v) && SameText(k, key)) at.Key = std::ptrdiff_t(i);
    }
    return at;
}

} // namespace

// Streams the section once and fills one slot per requested key; a key that never appears stays
// empty, and each slot takes the first match, unquoted and cut to kMaxValueLength.
std::vector<std::optional<std::string>> ReadProfileSection(TTextLineReader& lines, std::string_view section,
                                                           const std::vector<std::string_view>& keys) {
    std::vector<std::optional<std::string>> values(keys.size());
    bool inside = false;
    // Empty lines say nothing; a file of millions of them is passed over a block at a time.
    for (std::string_view line; lines.SkipEmptyLines(), lines.Next(line);) {
        std::string_view name;
        if (SectionName(line, name)) {
            if (inside) break;
            // Each header resets inside, so sections before the wanted one are skipped and the
            // loop ends at the header after it.
            inside = SameText(name, section);
            continue;
        }
        std::string_view key, value;
        if (!inside || !KeyValue(line, key, value)) continue;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (!values[i] && SameText(key, keys[i]))
                values[i] = std::string(Utf8Prefix(Unquoted(value), TIniFile::kMaxValueLength));
    }
    return values;
}

bool ParseProfileInteger(std::string_view text, std::int32_t& value) {
    // Examples: "-0x10" gives -16; "$FF" gives 255; "0xFFFFFFFF" gives -1; "2147483648" is refused
    // but "-2147483648" gives INT32_MIN; "0x" alone stays base 10 and fails on the 'x'.
    text = Trim(text);
    bool negative = false;
    if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
        negative = text.front() == '-';
        text.remove_prefix(1);
    }
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        base = 16;
        text.remove_prefix(2);
    } else if (text.size() > 1 && text[0] == '$') {
        base = 16;
        text.remove_prefix(1);
    }
    if (text.empty()) return false;
    std::uint32_t magnitude = 0;
    // from_chars into an unsigned type accepts no sign of its own and reports out-of-range, so
    // "--5" and values above 32 bits fail.
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
    if (error != std::errc() || end != text.data() + text.size()) return false;
    // Hexadecimal values use all 32 bits (colours with the top bit set name system colours).
    if (base == 10 && magnitude > (negative ? 0x80000000u : 0x7FFFFFFFu)) return false;
    // Negation is done in unsigned arithmetic, so 0x80000000 becomes INT32_MIN without signed
    // overflow.
    value = negative ? std::int32_t(0u - magnitude) : std::int32_t(magnitude);
    return true;
}

void TIniFile::CheckReadable() const {
    // A missing file is acceptable, since reads then give defaults; one that exists but cannot be
    // loaded raises EIniFileException with the stream's message.
    if (Missing(FFileName)) return;
    try {
        TTextFile::Load(FFileName);
    } catch (const EStreamError& e) {
        throw EIniFileException(e.what());
    }
}

std::string TIniFile::ReadString(std::string_view Section, std::string_view Key,
                                 std::string_view Default) const {
    // The file is read again on every call, so each read sees the latest written contents.
    const auto file = ReadLines(FFileName);
    const auto& lines = file->Lines();
    const TLocation at = Locate(lines, Section, Key);
    std::string_view value = Default;
    std::string_view k;
    if (at.Key >= 0) {
        KeyValue(lines[std::size_t(at.Key)], k, value);
        value = Unquoted(value);
    }
    // The default is cut to kMaxValueLength as well.
    return std::string(Utf8Prefix(value, kMaxValueLength));
}

std::int32_t TIniFile::ReadInteger(std::string_view Section, std::string_view Key,
                                   std::int32_t Default) const {
    std::int32_t value = Default;
    // A missing key gives "", which fails to parse and so yields Default.
    return ParseProfileInteger(ReadString(Section, Key, ""), value) ? value : Default;
}

bool TIniFile::ReadBool(std::string_view Section, std::string_view Key, bool Default) const {
    // Any non-zero integer is true; text such as "yes" does not parse and gives Default.
    return ReadInteger(Section, Key, Default ? 1 : 0) != 0;
}

void TIniFile::WriteString(std::string_view Section, std::string_view Key, std::string_view Value) {
    WriteStrings({{std::string(Section), std::string(Key), std::string(Value)}});
}

void TIniFile::WriteStrings(const std::vector<TProfileEntry>& Entries) {
    // A file that is there but cannot be read (too large, say) is not replaced by the new keys alone.
    std::shared_ptr<const TTextFile> old;
    try {
        old = TTextFile::Load(FFileName);
    } catch (const EStreamError&) {
        if (!Missing(FFileName)) throw EIniFileException("Unable to write to " + FFileName);
        old = std::make_shared<const TTextFile>(std::string());
    }
    std::vector<std::string> lines(old->Lines().begin(), old->Lines().end());
    for (const TProfileEntry& e : Entries) {
        // Each entry is located in lines already changed by the earlier ones: two keys for a new
        // section append the header and first key, then the second key is inserted after that key.
        const TLocation at = Locate(lines, e.Section, e.Key);
        if (at.Key >= 0) {
            // The key keeps the spelling it already has in the file.
            std::string_view existingKey, oldValue;
            KeyValue(lines[std::size_t(at.Key)], existingKey, oldValue);
            // The value is written as given, without quotes, after the key's existing spelling.
            lines[std::size_t(at.Key)] = std::string(existingKey) + "=" + e.Value;
        } else if (at.Section >= 0) {
            // For lines "[A]", "x=1", "", "[B]", LastInSection is 1, so "y=2" lands at index 2,
            // before the blank line.
            lines.insert(lines.begin() + at.LastInSection + 1, e.Key + "=" + e.Value);
        } else {
            lines.push_back("[" + e.Section + "]");
            lines.push_back(e.Key + "=" + e.Value);
        }
    }
    try {
        // If anything throws before Commit, the stream's destructor removes its temporary and the
        // old file stays as it was.
        TReplacingFileStream file(FFileName);
        std::string text;
        for (const auto& line : lines) {
            text += line;
            text += '\n';
        }
        file.WriteBuffer(text.data(), text.size());
        file.Commit();
    } catch (const EStreamError&) {
        throw EIniFileException("Unable to write to " + FFileName);
    }
}

void TIniFile::WriteInteger(std::string_view Section, std::string_view Key, std::int32_t Value) {
    WriteString(Section, Key, std::to_string(Value));
}

void TIniFile::WriteBool(std::string_view Section, std::string_view Key, bool Value) {
    // Written as "1" or "0", which ReadBool reads back as true or false.
    WriteString(Section, Key, Value ? "1" : "0");
}

} // namespace platform
