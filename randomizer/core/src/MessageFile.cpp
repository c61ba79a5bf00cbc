// TfmZephrix: picking a random message from the message text file.
#include "platform/ProfileFile.h"
#include "platform/Stream.h"
#include "platform/TextEncoding.h"
#include "platform/TextLineReader.h"
#include "randomizer/MainForm.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <stdexcept>

namespace zephrix {
namespace {

// Only a name with nothing under it means "no message file": a folder, a FIFO or a device there
// is opened, and its reading says why it cannot be used.
bool NothingNamed(const std::string& fileName) {
    std::error_code error;
    return fileName.empty() || !std::filesystem::exists(fileName, error);
}

constexpr const char* kCrLf = "\r\n";

bool SameText(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

std::string Upper(std::string s) {
    for (char& c : s) c = char(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

// A message file read line by line, any number of times from its data marker on, so that a file
// of any size is read in little room: a pick counts the candidates in one pass, draws one, and
// takes its lines in a second pass.
class TMessageLines {
public:
    explicit TMessageLines(const std::string& fileName) : FReader(fileName) {}

    // The Format key of the section Header, upper-cased; empty when missing.
    std::string Format() {
        FReader.Rewind();
        const auto values = platform::ReadProfileSection(FReader, "Header", {"Format"});
        return Upper(values[0].value_or(""));
    }
    // Moves to the first line after the data marker; false when there is no marker.
    bool FindData() {
        FReader.Rewind();
        FNumber = std::size_t(-1);
        for (std::string_view line; NextNotEmpty(line);)
            if (SameText(line, "[Data]")) {
                FData = FNumber + 1;
                return true;
            }
        return false;
    }
    // Back to the first data line.
    void RestartData() {
        FReader.Rewind();
        FNumber = std::size_t(-1);
        std::string_view line;
        while (FNumber + 1 < FData) {
            FNumber += FReader.SkipEmptyLines(FData - FNumber - 1);
            if (FNumber + 1 < FData && !Next(line)) break;
        }
    }
    // The next line and its number in the file, counted from 0.
    bool Next(std::string_view& line) {
        if (!FReader.Next(line)) return false;
        ++FNumber;
        return true;
    }
    // The same, passing over empty lines, which no format takes as the start of a message: a file
    // of millions of line ends is read in a moment.
    bool NextNotEmpty(std::string_view& line) {
        FNumber += FReader.SkipEmptyLines();
        return Next(line);
    }
    std::size_t Number() const { return FNumber; }
    // How many lines follow the data marker, once all have been read.
    std::size_t DataLines() const { return FNumber + 1 - FData; }

private:
    platform::TTextLineReader FReader;
    std::size_t FNumber = std::size_t(-1);
    std::size_t FData = 0; // number of the first data line
};

// A message file with the marks of its format but no message to pick, named and said in words.
std::runtime_error NoMessage(const std::string& fileName, const std::string& problem) {
    return std::runtime_error("The message file " + fileName + " " + problem);
}

// A message keeps at most this much text: more would never be drawn nor read on a logo.
constexpr std::size_t kMaxMessageBytes = platform::TTextLineReader::kMaxLineBytes;

// The longest start of UTF-8 text that has at most `count` bytes and ends between characters.
std::string_view BytePrefix(std::string_view text, std::size_t count) {
    if (text.size() <= count) return text;
    while (count > 0 && (static_cast<unsigned char>(text[count]) & 0xC0) == 0x80) --count;
    return text.substr(0, count);
}

// Adds a line to the message while it has room.
void AddLine(std::vector<std::string>& lines, std::size_t& bytes, std::string_view line) {
    if (bytes >= kMaxMessageBytes) return;
    line = BytePrefix(line, kMaxMessageBytes - bytes);
    bytes += line.size();
    lines.emplace_back(line);
}

} // namespace

std::string TfmZephrix::ReadDescription(const std::string& FileName) const {
    try {
        platform::TTextLineReader reader(FileName);
        return platform::ReadProfileSection(reader, "Header", {"Description"})[0].value_or("");
    } catch (const platform::EStreamError&) {
        return ""; // the file's reading reports why
    }
}

void TfmZephrix::ReadMessage(const std::string& FileName, std::vector<std::string>& Lines,
                             bool StripPrefixes) {
    Lines.clear();
    if (NothingNamed(FileName)) return;
    TMessageLines file(FileName);
    const std::string format = file.Format();
    if (format.empty() || !file.FindData()) return;
    TRandomSource& random = *FServices.Random;
    std::size_t bytes = 0;
    std::string_view line;

    // Counts the data lines (into `lines`) and those that `candidate` takes (the result), draws
    // one of the latter and moves to it. `found` is false when there was none to draw, or when the
    // file changed between the two passes.
    bool found = false;
    auto pickCandidate = [&](auto candidate, std::size_t& lines) {
        std::uint32_t count = 0;
        found = false;
        while (file.NextNotEmpty(line))
            if (candidate(line) && count < UINT32_MAX) ++count;
        lines = file.DataLines();
        if (count == 0) return count;
        const std::uint32_t drawn = random.Next(count);
        file.RestartData();
        for (std::uint32_t seen = 0; !found && file.NextNotEmpty(line);)
            found = candidate(line) && seen++ == drawn;
        return count;
    };
    auto strip = [&](std::string_view l) { return StripPrefixes ? l.substr(3) : l; };

    std::size_t dataLines = 0;
    if (format == "SINGLE") {
        // Every data line that is not empty and no comment is equally likely.
        const auto acceptable = [](std::string_view l) { return !l.empty() && l.front() != ';'; };
        pickCandidate(acceptable, dataLines);
        if (dataLines == 0) throw NoMessage(FileName, "holds no message: nothing follows its [Data] line.");
        if (found) AddLine(Lines, bytes, line);
    } else if (format == "Q&A") {
        const auto question = [](std::string_view l) { return l.starts_with("Q: "); };
        if (pickCandidate(question, dataLines) == 0)
            throw NoMessage(FileName,
                            "holds no question: no line after its [Data] line starts with \"Q: \".");
        if (!found) return;
        AddLine(Lines, bytes, strip(line));
        while (file.Next(line) && line.starts_with("A: ")) AddLine(Lines, bytes, strip(line));
        if (Lines.size() == 1 && !HeaderDescription.empty())
            Lines.push_back(StripPrefixes ? HeaderDescription : "A: " + HeaderDescription);
    } else if (format == "ML") {
        const auto start = [](std::string_view l) { return SameText(l, "<START>"); };
        if (pickCandidate(start, dataLines) == 0)
            throw NoMessage(FileName, "holds no message: no line after its [Data] line is \"<START>\".");
        if (!found) return;
        // The first line after "<START>" is taken whatever it holds, and the file's last line never is.
        const std::size_t first = file.Number() + 1;
        std::string current;
        bool more = file.Next(line);
        if (more) current = line;
        more = more && file.Next(line);
        if (!more)
            throw NoMessage(FileName, "ends inside a message: the \"<START>\" on line " +
                                          std::to_string(first) +
                                          " is not followed by a message and its \"<END>\".");
        AddLine(Lines, bytes, current);
        // `line` is the next one; it is added only when it is no "<END>" and another line follows.
        for (;;) {
            if (SameText(line, "<END>")) break;
            current = line;
            if (!file.Next(line)) break;
            AddLine(Lines, bytes, current);
        }
    }
}

void TfmZephrix::PickMessage() {
    FServices.Random->Reseed();
    FirstDefault = edFirst.Text();
    LastDefault = edLast.Text();
    // Fresh strings: the room of a long message picked before is given back, not kept.
    std::string(FirstDefault).swap(FirstText);
    std::string(LastDefault).swap(LastText);
    if (NothingNamed(TextFile)) return;
    std::vector<std::string> lines;
    HeaderDescription = ReadDescription(TextFile);
    ReadMessage(TextFile, lines, true);
    if (lines.size() == 1) {
        if (!HeaderDescription.empty()) FirstText = HeaderDescription;
        LastText = std::move(lines[0]);
    } else if (lines.size() >= 2) {
        FirstText = std::move(lines[0]);
        LastText = std::move(lines[1]);
        for (std::size_t i = 2; i < lines.size(); ++i) LastText += kCrLf + lines[i];
    }
    Edit1.SetText(FirstText);
    Memo1.SetText(LastText);
}

} // namespace zephrix
