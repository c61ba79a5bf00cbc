// Messages in other scripts with Liberation Sans ("Arial") chosen: fallback faces, shaping as
// hb-shape does it, right-to-left lines, line breaks without blanks and colour emoji.
#include "platform/TextLayout.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <gtest/gtest.h>
#include <map>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

namespace platform {
namespace {

constexpr unsigned kLogoFlags = DT_WORDBREAK | DT_CENTER | DT_NOPREFIX;

struct TSentence {
    const char* Script;
    const char* Text;
    bool Plain; // drawn from the chosen face character by character
};

const TSentence kSentences[] = {
    {"Greek", "Ο υπολογιστής σβήνει τώρα.", true},
    {"Cyrillic", "Компьютер сейчас выключится.", true},
    {"Hebrew", "המחשב נכבה עכשיו.", false},
    {"Arabic", "سيتوقف الحاسوب بعد 15 ثانية", false},
    {"Devanagari", "कंप्यूटर अब बंद हो रहा है।", false},
    {"Thai", "คอมพิวเตอร์กำลังปิดเครื่อง", false},
    {"Chinese", "电脑正在关机，请稍候。", false},
    {"Japanese", "コンピューターを終了しています。", false},
    {"Korean", "컴퓨터를 종료하는 중입니다.", false},
    {"Emoji", "Good night 🌙😴", false},
    {"Emoji sequences", "Family 👨‍👩‍👧, thumbs 👍🏽, flags 🇩🇪🇫🇷, keycap 1️⃣",
     false},
    {"English-Arabic", "Shutdown تم الإيقاف now", false},
    // Letters with marks that have no precomposed form: the letter and its marks from one face.
    {"Latin with marks", "x̅ and q̣̇ and ḁ̈̄", false},
    // Marks that make a letter the chosen face has: that letter, from the chosen face.
    {"Latin with composable marks", "Cafe\u0301 and Tie\u0302\u0303ng Vie\u0323\u0302t x\u0305", false},
};

std::shared_ptr<TFontFace> Arial(bool bold = false) {
    return OpenFont({"Arial", 18, bold});
}

std::vector<TLayoutLine> Lines(TFontFace& face, const std::string& text, int width = 600) {
    return LayoutText(face, text, width, kLogoFlags);
}

// What hb-shape gives for the text with the face's file at its size in 1/64 pixels: glyph ids
// and advances, in visual order.
std::vector<std::pair<unsigned, int>> HbShape(const TFontFace& face, const std::u32string& text) {
    std::ostringstream command;
    command << "hb-shape --no-glyph-names --font-size=" << face.PixelSize() * 64
            << " --face-index=" << face.FaceIndex() << " --unicodes=";
    for (std::size_t i = 0; i < text.size(); ++i)
        command << (i ? "," : "") << "U+" << std::hex << unsigned(text[i]);
    command << std::dec << " '" << face.FileName() << "'";
    std::string output;
    if (FILE* pipe = popen(command.str().c_str(), "r")) {
        char buffer[4096];
        while (std::size_t n = std::fread(buffer, 1, sizeof buffer, pipe)) output.append(buffer, n);
        pclose(pipe);
    }
    // [gid=cluster@x,y+advance|...]
    std::vector<std::pair<unsigned, int>> glyphs;
    std::istringstream entries(output.substr(1, output.find(']') - 1));
    for (std::string entry; std::getline(entries, entry, '|');)
        glyphs.emplace_back(std::stoul(entry), std::stoi(entry.substr(entry.find('+') + 1)));
    return glyphs;
}

TEST(ShapedText, NoSentenceDrawsAMissingGlyph) {
    const auto face = Arial();
    for (const TSentence& sentence : kSentences) {
        const auto lines = Lines(*face, sentence.Text);
        ASSERT_EQ(lines.size(), 1u) << sentence.Script;
        const TLayoutLine& line = lines[0];
        EXPECT_EQ(line.Glyphs.empty(), sentence.Plain) << sentence.Script;
        if (sentence.Plain) {
            for (char32_t c : line.Text)
                EXPECT_NE(face->GlyphIndex(c), 0u) << sentence.Script << " U+" << std::hex << unsigned(c);
        }
        for (const TShapedGlyph& glyph : line.Glyphs) EXPECT_NE(glyph.Glyph, 0u) << sentence.Script;
        EXPECT_GT(line.Width, 0) << sentence.Script;
    }
}

TEST(ShapedText, EachShapedRunHasTheGlyphsAndAdvancesHbShapeGives) {
    const auto face = Arial();
    for (const TSentence& sentence : kSentences) {
        if (sentence.Plain) continue;
        const TLayoutLine line = Lines(*face, sentence.Text).at(0);
        // Glyphs of one face side by side come from one run (or from neighbouring runs of it that
        // shape alike); each covers the characters from its first cluster up to the next cluster
        // of the line that is not its own.
        std::vector<std::size_t> clusters;
        for (const TShapedGlyph& glyph : line.Glyphs) clusters.push_back(glyph.Cluster);
        std::sort(clusters.begin(), clusters.end());
        for (std::size_t first = 0; first < line.Glyphs.size();) {
            std::size_t last = first;
            while (last < line.Glyphs.size() && line.Glyphs[last].Face == line.Glyphs[first].Face) ++last;
            std::size_t low = SIZE_MAX, high = 0;
            std::vector<std::pair<unsigned, int>> ours;
            for (std::size_t g = first; g < last; ++g) {
                low = std::min(low, line.Glyphs[g].Cluster);
                high = std::max(high, line.Glyphs[g].Cluster);
                ours.emplace_back(line.Glyphs[g].Glyph, line.Glyphs[g].Advance);
            }
            const auto next = std::upper_bound(clusters.begin(), clusters.end(), high);
            const std::size_t end = next == clusters.end() ? line.Text.size() : *next;
            EXPECT_EQ(ours, HbShape(*line.Glyphs[first].Face, line.Text.substr(low, end - low)))
                << sentence.Script << ", characters " << low << " to " << end << " from "
                << line.Glyphs[first].Face->FamilyName();
            first = last;
        }
    }
}

TEST(ShapedText, MarksThatMakeALetterOfTheChosenFaceStayInIt) {
    const auto face = Arial();
    const std::u32string text = U"Cafe\u0301 An\u0303o A\u030Angstro\u0308m";
    const TLayoutLine line = Lines(*face, "Cafe\u0301 An\u0303o A\u030Angstro\u0308m").at(0);
    ASSERT_FALSE(line.Glyphs.empty());
    for (const TShapedGlyph& glyph : line.Glyphs) EXPECT_EQ(glyph.Face->FamilyName(), face->FamilyName());
    // One glyph each: the precomposed letters.
    EXPECT_EQ(line.Glyphs.size(), text.size() - 4);
}

TEST(ShapedText, FallbackFacesCarryTheStyleAndAreShared) {
    const std::map<std::string, std::string> expected = {{"Chinese", "Droid Sans Fallback"},
                                                         {"Emoji", "Noto Color Emoji"}};
    const auto regular = Arial(), bold = Arial(true), times = OpenFont({"Times New Roman", 18});
    for (const TSentence& sentence : kSentences) {
        const auto it = expected.find(sentence.Script);
        if (it == expected.end()) continue;
        const TShapedGlyph fromRegular = Lines(*regular, sentence.Text).at(0).Glyphs.back();
        EXPECT_EQ(fromRegular.Face->FamilyName(), it->second);
        // Another chosen family at the same size shares the face.
        EXPECT_EQ(Lines(*times, sentence.Text).at(0).Glyphs.back().Face, fromRegular.Face);
    }
    const TShapedGlyph fromBold = Lines(*bold, "关机").at(0).Glyphs.at(0);
    EXPECT_TRUE(fromBold.Face->Bold());
}

TEST(ShapedText, ARightToLeftLineReadsFromRightToLeft) {
    const auto face = Arial();
    for (const char* text : {"המחשב נכבה עכשיו.", "سيتوقف الحاسوب بعد 15 ثانية"}) {
        const TLayoutLine line = Lines(*face, text).at(0);
        const auto at = [&](std::size_t cluster) {
            return std::find_if(line.Glyphs.begin(), line.Glyphs.end(),
                                [&](const TShapedGlyph& g) { return g.Cluster == cluster; })
                ->X;
        };
        EXPECT_GT(at(0), at(line.Text.size() - 1)) << text;
        // The number inside still reads from left to right.
        const std::size_t one = line.Text.find(U'1');
        if (one != std::u32string::npos) {
            EXPECT_LT(at(one), at(one + 1)) << text;
        }
    }
    // In a left-to-right line, the Arabic words stand between the English ones, right to left.
    const TLayoutLine mixed = Lines(*face, "Shutdown تم الإيقاف now").at(0);
    const std::u32string& t = mixed.Text;
    std::map<std::size_t, int> x;
    for (const TShapedGlyph& g : mixed.Glyphs) x.emplace(g.Cluster, g.X);
    EXPECT_LT(x.at(0), x.at(t.find(U'ت')));
    EXPECT_GT(x.at(t.find(U'ت')), x.at(t.find(U'ا')));
    EXPECT_LT(x.at(t.find(U'ت')), x.at(t.rfind(U'n')));
}

TEST(ShapedText, TextWithoutBlanksWrapsInsideTheBoxAndTextWithBlanksBreaksOnlyAtThem) {
    const auto face = Arial();
    std::string chinese;
    for (int i = 0; i < 6; ++i) chinese += "电脑正在关机，请稍候。今天的工作已经完成了。";
    const auto lines = Lines(*face, chinese);
    ASSERT_GT(lines.size(), 2u);
    std::u32string joined;
    for (const TLayoutLine& line : lines) {
        EXPECT_LE(line.Width, 600);
        // Lines are filled, not broken early.
        if (&line != &lines.back()) {
            EXPECT_GT(line.Width, 550);
        }
        joined += line.Text;
    }
    EXPECT_EQ(joined.size(), 6 * 22u);
    // The lines are spaced by the taller face of the Chinese characters.
    EXPECT_GT(lines[0].Height, face->LineHeight());
    TTextRect rect{20, 0, 620, 400};
    EXPECT_EQ(DrawText(*face, chinese, rect, kLogoFlags | DT_CALCRECT, {}),
              int(lines.size()) * lines[0].Height);
    bool outside = false;
    TTextRect box{20, 0, 620, 400};
    DrawText(*face, chinese, box, kLogoFlags,
             [&](int x, int, std::uint8_t) { outside = outside || x < 20 || x >= 620; });
    EXPECT_FALSE(outside);

    // Right-to-left and mixed text with blanks breaks at the blanks, as Latin text does.
    for (const char* text : {"Shutdown تم الإيقاف now and then سيتوقف الحاسوب", "המחשב נכבה עכשיו ולא מחר"}) {
        const auto narrow = Lines(*face, text, 120);
        ASSERT_GT(narrow.size(), 2u) << text;
        std::u32string words;
        for (const TLayoutLine& line : narrow) {
            EXPECT_NE(line.Text.front(), U' ');
            words += (words.empty() ? U"" : U" ") + line.Text;
        }
        EXPECT_EQ(words.size(), Lines(*face, text, INT_MAX).at(0).Text.size()) << text;
    }
}

// The lines that pango-view makes of the text in a box too narrow for any two words: the words
// as it finds them, without the blanks between them.
std::vector<std::u32string> PangoWords(const std::string& text) {
    const std::string folder = ::testing::TempDir();
    const std::string input = folder + "/pango-words.txt", output = folder + "/pango-words.json";
    std::FILE* file = std::fopen(input.c_str(), "wb");
    std::fwrite(text.data(), 1, text.size(), file);
    std::fclose(file);
    const std::string command =
        "pango-view -q --font='Sans 12' --width=1 --wrap=word --serialize-to='" + output + "' '" + input +
        "' && python3 -c \"import json, sys; d = json.load(open(sys.argv[1])); "
        "t = d['text'].encode(); [print(t[l['start-index']:l['start-index'] + l['length']]"
        ".decode().strip()) for l in d['output']['lines']]\" '" +
        output + "'";
    std::vector<std::u32string> words;
    if (FILE* pipe = popen(command.c_str(), "r")) {
        char line[4096];
        while (std::fgets(line, sizeof line, pipe)) {
            std::string word(line);
            if (!word.empty() && word.back() == '\n') word.pop_back();
            words.push_back(Lines(*Arial(), word, INT_MAX).at(0).Text);
        }
        pclose(pipe);
    }
    return words;
}

TEST(ShapedText, WordsOfScriptsWithoutBlanksAndKoreanWordsBreakWhereTheyEnd) {
    const auto face = Arial();
    struct Case {
        const char* script;
        std::string text;
        std::vector<std::u32string> words; // empty: as pango-view finds them
    };
    const Case cases[] = {
        {"Thai", "คอมพิวเตอร์กำลังปิดเครื่องกรุณารอสักครู่", {}},
        {"Thai with blanks", "ขอบคุณครับ ลาก่อนนะ", {}},
        // The installed pango leaves these scripts whole; their words are the dictionary's.
        {"Lao", "ຄອມພິວເຕີກຳລັງປິດເຄື່ອງ", {U"ຄອມພິວເຕີ", U"ກຳລັງ", U"ປິດ", U"ເຄື່ອງ"}},
        {"Khmer", "កុំព្យូទ័រកំពុងបិទ", {U"កុំព្យូទ័រ", U"កំពុង", U"បិទ"}},
        {"Myanmar", "ကွန်ပျူတာကိုပိတ်နေသည်", {U"ကွန်ပျူတာ", U"ကို", U"ပိတ်", U"နေသည်"}},
        // Korean words are kept whole: its lines break at blanks.
        {"Korean", "컴퓨터를 종료하는 중입니다.", {U"컴퓨터를", U"종료하는", U"중입니다."}},
    };
    for (const Case& c : cases) {
        const std::vector<std::u32string> expected = c.words.empty() ? PangoWords(c.text) : c.words;
        ASSERT_GT(expected.size(), 1u) << c.script;
        std::vector<std::u32string> ours;
        for (const TLayoutLine& line : Lines(*face, c.text, 1)) ours.push_back(line.Text);
        EXPECT_EQ(ours, expected) << c.script;
    }
}

TEST(ShapedText, AWordTooWideForTheBoxIsBrokenAtTheEdgeOnlyWhenAskedTo) {
    const auto face = Arial();
    const std::pair<const char*, std::string> cases[] = {
        {"Latin", "Pneumonoultramicroscopicsilicovolcanoconiosis"},
        {"Korean", "컴퓨터를종료하는중입니다컴퓨터를종료하는중입니다"},
        {"Arabic", "والمستشفياتوالمستشفياتوالمستشفيات"},
        {"Latin with marks", "x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅x̅"},
    };
    constexpr int kWidth = 120;
    for (const auto& [script, word] : cases) {
        const auto whole = LayoutText(*face, word, kWidth, kLogoFlags);
        ASSERT_EQ(whole.size(), 1u) << script;
        ASSERT_GT(whole[0].Width, kWidth) << script;
        const auto broken = LayoutText(*face, word, kWidth, kLogoFlags | DT_EDITCONTROL);
        ASSERT_GT(broken.size(), 1u) << script;
        std::u32string joined;
        for (const TLayoutLine& line : broken) {
            EXPECT_LE(line.Width, kWidth) << script;
            // Filled up to the edge: the next character would not have fitted.
            if (&line != &broken.back()) {
                EXPECT_GT(line.Width, kWidth - 30) << script;
            }
            joined += line.Text;
        }
        EXPECT_EQ(joined, whole[0].Text) << script;
        TTextRect rect{0, 0, kWidth, 400};
        EXPECT_EQ(DrawText(*face, word, rect, kLogoFlags | DT_EDITCONTROL | DT_CALCRECT, {}),
                  int(broken.size()) * broken[0].Height)
            << script;
    }
}

TEST(ShapedText, LinesAreSpacedByTheTallestFaceTheyDrawFrom) {
    const auto face = Arial();
    struct Case {
        const char* script;
        std::string line;
    };
    const Case cases[] = {
        {"Arabic with marks", "وَقَالَ الْحَاسُوبُ: إِلَى اللِّقَاءِ"},
        {"Devanagari", "कंप्यूटर अब बंद हो रहा है।"},
        {"Latin", "The computer is shutting down"},
    };
    for (const Case& c : cases) {
        const auto lines = Lines(*face, c.line);
        ASSERT_EQ(lines.size(), 1u) << c.script;
        int ascent = face->Ascent(), descent = face->Descent();
        for (const TShapedGlyph& glyph : lines[0].Glyphs) {
            ascent = std::max(ascent, glyph.Face->Ascent());
            descent = std::max(descent, glyph.Face->Descent());
        }
        EXPECT_EQ(lines[0].Ascent, ascent) << c.script;
        EXPECT_EQ(lines[0].Height, ascent + descent) << c.script;
        // Three lines of it and a Latin line between: each line takes its own room.
        const std::string text = c.line + "\r\n" + c.line + "\r\nLatin\r\n" + c.line;
        TTextRect rect{20, 0, 620, 400};
        EXPECT_EQ(DrawText(*face, text, rect, kLogoFlags | DT_CALCRECT, {}), 3 * (ascent + descent) + 27)
            << c.script;
        EXPECT_EQ(TextHeight(*face, text, 600, kLogoFlags, INT_MAX), 3 * (ascent + descent) + 27) << c.script;
    }
    // The faces of other scripts are taller than the chosen one: their marks need the room.
    EXPECT_GT(Lines(*face, cases[0].line)[0].Height, face->LineHeight());
}

TEST(ShapedText, ALongParagraphIsShapedPieceByPieceWithoutLosingACharacter) {
    const auto face = Arial();
    // Tens of kilobytes in one paragraph, with and without blanks.
    for (const std::string piece : {"电脑正在关机，请稍候。", "سيتوقف الحاسوب بعد 15 ثانية "}) {
        std::string text;
        while (text.size() < 40000) text += piece;
        const auto lines = Lines(*face, text);
        std::u32string joined;
        for (const TLayoutLine& line : lines) {
            EXPECT_LE(line.Width, 600);
            joined += line.Text;
        }
        std::u32string expected;
        for (const TLayoutLine& line : Lines(*face, text, INT_MAX)) expected += line.Text;
        std::erase(expected, U' ');
        std::erase(joined, U' ');
        EXPECT_EQ(joined, expected);
        EXPECT_EQ(TextHeight(*face, text, 600, kLogoFlags, INT_MAX), int(lines.size()) * lines[0].Height);
        EXPECT_LE(TextHeight(*face, text, 600, kLogoFlags, 100), 100 + lines[0].Height);
    }
}

TEST(ShapedText, OnlyWhatAPictureCanShowIsShaped) {
    const auto face = Arial();
    // A letter keeps 30 of its accents; the rest would only pile up in the same place.
    std::string accents = "a";
    for (int i = 0; i < 40; ++i) accents += "\u0301";
    auto lines = Lines(*face, accents + " b");
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].Text, U"a" + std::u32string(30, U'\u0301') + U" b");
    EXPECT_LE(lines[0].Glyphs.size(), 33u);
    // Of a paragraph that needs shaping, the first 64 KiB are laid out (whole characters of three
    // bytes here); the next paragraph follows as always.
    std::string text;
    for (int i = 0; i < 70000; ++i) text += "\u7535";
    lines = Lines(*face, text + "\r\nEnd");
    ASSERT_GE(lines.size(), 2u);
    std::u32string shaped;
    int height = 0;
    for (std::size_t i = 0; i < lines.size(); ++i) {
        if (i + 1 < lines.size()) shaped += lines[i].Text;
        height += lines[i].Height;
    }
    EXPECT_EQ(shaped, std::u32string(65535 / 3, U'\u7535'));
    EXPECT_EQ(lines.back().Text, U"End");
    EXPECT_EQ(TextHeight(*face, text + "\r\nEnd", 600, kLogoFlags, INT_MAX), height);
}

TEST(ShapedText, ColourEmojiAreDrawnInColourAtTheTextSize) {
    const auto face = Arial();
    TTextRect rect{20, 0, 620, 400};
    int top = INT_MAX, bottom = INT_MIN;
    bool coloured = false;
    DrawText(
        *face, "🌙😴", rect, kLogoFlags,
        [](int, int, std::uint8_t) { FAIL() << "an emoji drawn as plain text"; }, nullptr,
        [&](int, int y, std::uint8_t, std::uint32_t rgb) {
            const int r = int(rgb >> 16), g = int(rgb >> 8 & 0xFF), b = int(rgb & 0xFF);
            coloured = coloured || std::max({r, g, b}) - std::min({r, g, b}) > 64;
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        });
    EXPECT_TRUE(coloured);
    // About as tall as the 24-pixel characters around them.
    EXPECT_GE(bottom - top + 1, 18);
    EXPECT_LE(bottom - top + 1, 30);
}

} // namespace
} // namespace platform
