// TfmZephrix: picking a random message from the message text file.
#include "platform/FileSystem.h"
#include "platform/ProfileFile.h"
#include "platform/Stream.h"
#include "platform/TextEncoding.h"
#include "platform/TextFile.h"
#include "randomizer/MainForm.h"

#include <algorithm>
#include <cctype>
#include <stdexcept>

namespace zephrix {
namespace {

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

// The file's lines as a string list reads them.
class TLineList {
public:
    explicit TLineList(const std::string& fileName) : FFile(platform::TTextFile::Load(fileName)) {
        const std::string& text = FFile->Text();
        const std::size_t nul = text.find('\0');
        if (nul == std::string::npos)
            FLines = &FFile->Lines();
        else { // a NUL ends the text
            FOwnLines = platform::SplitLineViews(std::string_view(text).substr(0, nul));
            FLines = &FOwnLines;
        }
    }
    std::size_t Count() const { return FLines->size(); }
    std::string_view operator[](std::size_t i) const { return FLines->at(i); }
    std::ptrdiff_t IndexOfText(std::string_view text) const {
        const auto it = std::find_if(FLines->begin(), FLines->end(),
                                     [&](std::string_view l) { return SameText(l, text); });
        return it == FLines->end() ? -1 : it - FLines->begin();
    }

private:
    std::shared_ptr<const platform::TTextFile> FFile;
    std::vector<std::string_view> FOwnLines;
    const std::vector<std::string_view>* FLines;
};

// A message file with the marks of its format but no message to pick, named and said in words.
std::runtime_error NoMessage(const std::string& fileName, const std::string& problem) {
    return std::runtime_error("The message file " + fileName + " " + problem);
}

bool StartsWith(std::string_view line, std::string_view prefix) {
    return line.starts_with(prefix);
}

// The file's text, held while its description, format and data are looked up so that it is read
// once; a file that cannot be read is left to each lookup's own handling.
std::shared_ptr<const platform::TTextFile> HoldText(const std::string& fileName) {
    try {
        return platform::TTextFile::Load(fileName);
    } catch (const platform::EStreamError&) {
        return nullptr;
    }
}

} // namespace

std::string TfmZephrix::ReadDescription(const std::string& FileName) const {
    return platform::TIniFile(FileName).ReadString("Header", "Description", "");
}

void TfmZephrix::ReadMessage(const std::string& FileName, std::vector<std::string>& Lines,
                             bool StripPrefixes) {
    Lines.clear();
    if (!platform::FileExists(FileName)) return;
    const std::string format = Upper(platform::TIniFile(FileName).ReadString("Header", "Format", ""));
    if (format.empty()) return;
    const TLineList file(FileName);
    const std::ptrdiff_t marker = file.IndexOfText("[Data]");
    if (marker < 0) return;
    const std::size_t first = std::size_t(marker) + 1; // first data line
    TRandomSource& random = *FServices.Random;

    if (format == "SINGLE") {
        const std::size_t n = file.Count() - first;
        if (n == 0) throw NoMessage(FileName, "holds no message: nothing follows its [Data] line.");
        auto acceptable = [](std::string_view line) { return !line.empty() && line.front() != ';'; };
        // Data lines that are all empty or comments would make the draw below go on for ever.
        bool any = false;
        for (std::size_t i = first; i < file.Count() && !any; ++i) any = acceptable(file[i]);
        if (!any) return;
        std::string_view line;
        do {
            line = file[first + random.Next(std::uint32_t(n))];
        } while (!acceptable(line));
        Lines.emplace_back(line);
    } else if (format == "Q&A") {
        std::vector<std::size_t> questions;
        for (std::size_t i = first; i < file.Count(); ++i)
            if (StartsWith(file[i], "Q: ")) questions.push_back(i);
        if (questions.empty())
            throw NoMessage(FileName,
                            "holds no question: no line after its [Data] line starts with \"Q: \".");
        std::size_t q = questions[random.Next(std::uint32_t(questions.size()))];
        Lines.emplace_back(StripPrefixes ? file[q].substr(3) : file[q]);
        while (q + 1 < file.Count() && StartsWith(file[q + 1], "A: ")) {
            ++q;
            Lines.emplace_back(StripPrefixes ? file[q].substr(3) : file[q]);
        }
        if (Lines.size() == 1 && !HeaderDescription.empty())
            Lines.push_back(StripPrefixes ? HeaderDescription : "A: " + HeaderDescription);
    } else if (format == "ML") {
        std::vector<std::size_t> starts;
        for (std::size_t i = first; i < file.Count(); ++i)
            if (SameText(file[i], "<START>")) starts.push_back(i);
        if (starts.empty())
            throw NoMessage(FileName, "holds no message: no line after its [Data] line is \"<START>\".");
        std::size_t line = starts[random.Next(std::uint32_t(starts.size()))] + 1;
        // The first line after "<START>" is taken whatever it holds, and the file's last line never is.
        if (line + 1 >= file.Count())
            throw NoMessage(FileName, "ends inside a message: the \"<START>\" on line " +
                                          std::to_string(line) +
                                          " is not followed by a message and its \"<END>\".");
        Lines.emplace_back(file[line]);
        for (++line; line != file.Count() - 1 && !SameText(file[line], "<END>"); ++line)
            Lines.emplace_back(file[line]);
    }
}

void TfmZephrix::PickMessage() {
    FServices.Random->Reseed();
    FirstDefault = edFirst.Text();
    LastDefault = edLast.Text();
    // Fresh strings: the room of a long message picked before is given back, not kept.
    std::string(FirstDefault).swap(FirstText);
    std::string(LastDefault).swap(LastText);
    if (!platform::FileExists(TextFile)) return;
    std::vector<std::string> lines;
    {
        const auto held = HoldText(TextFile);
        HeaderDescription = ReadDescription(TextFile);
        ReadMessage(TextFile, lines, true);
    }
    // The file is let go before the message is copied on: a long message is held twice at most.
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
