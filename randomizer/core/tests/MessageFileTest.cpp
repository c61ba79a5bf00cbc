// Message files: the three formats, their worked examples, the matching rules and damaged files.
#include "FormFixture.h"
#include "platform/TextEncoding.h"
#include "testsupport/PeakResident.h"

#include <functional>
#include <sys/stat.h>

namespace zephrix::test {
namespace {

using TTexts = std::pair<std::string, std::string>;

// A Q&A file whose draws index the questions: 0 picks the sky question, 1 the Tuesday question
// with two answer lines, and 2 the last question, which has no answer at all.
const std::string kQA = "[Header]\r\nFormat=Q&A\r\nDescription=Did you know?\r\n\r\n[Data]\r\n"
                        "Q: Why is the sky blue?\r\nA: Because of the way air scatters light.\r\n"
                        "Q: What comes after Tuesday?\r\nA: Wednesday,\r\nA: at least in most weeks.\r\n"
                        "Q: Is there an answer to this one?\r\n";

// Runs picks against message files written under the program folder and feeds the form scripted
// random draws.
class MessageTest : public FormTest {
protected:
    // Picks from `text` with the scripted draws; returns (FirstText, LastText).
    TTexts Pick(const std::string& text, std::deque<std::uint32_t> draws) {
        // The file is rewritten on every call, so each pick reads only the text given to it.
        Write(Prog("messages.txt"), text);
        // The form is created on the first pick and reused after that, so later picks in a test
        // see the fields the earlier ones left.
        TfmZephrix& form = Form ? *Form : CreatedForm();
        // The queued values are the draws the pick uses, in order.
        Random->Values = std::move(draws);
        form.TextFile = Prog("messages.txt");
        form.PickMessage();
        return {form.FirstText, form.LastText};
    }
    const std::string Default1 = "You can put your own text and colors here";
    const std::string Default2 = "And here too. See the help file to find out how";
};

TEST_F(MessageTest, QuestionAndAnswerExample) {
    // Draw 1 picks the second question: its two answer lines lose their "A: " prefixes and are
    // joined with CR LF.
    EXPECT_EQ(Pick(kQA, {1}), TTexts("What comes after Tuesday?", "Wednesday,\r\nat least in most weeks."));
    // Draw 2 picks the answerless question, so the header's Description fills the last text.
    EXPECT_EQ(Pick(kQA, {2}), TTexts("Is there an answer to this one?", "Did you know?"));
    std::string noDescription = kQA;
    // Cuts the whole Description line, including its CR LF, so the header keeps only its format.
    noDescription.erase(noDescription.find("Description"),
                        std::string("Description=Did you know?\r\n").size());
    // With neither an answer nor a description, the lone question moves to the last text and the
    // first text falls back to Default1.
    EXPECT_EQ(Pick(noDescription, {2}), TTexts(Default1, "Is there an answer to this one?"));
    // The edit field and the memo show the same texts that were picked.
    EXPECT_EQ(Form->Edit1.Text(), Default1);
    EXPECT_EQ(Form->Memo1.Text(), "Is there an answer to this one?");
}

TEST_F(MessageTest, SingleExampleSkipsBlankAndCommentLines) {
    const std::string single = "[Header]\nFormat=single\nDescription=Thought for today\n[Data]\n"
                               "; lines starting with a semicolon are skipped\nTime flies like an arrow.\n\n"
                               "Fruit flies like a banana.\n";
    // One draw among the two sentences: the comment and the blank line are never candidates.
    EXPECT_EQ(Pick(single, {1}), TTexts("Thought for today", "Fruit flies like a banana."));
    // The counter proves that a single draw was made, so the skipped lines were never drawn and
    // rejected.
    EXPECT_EQ(Random->Draws, 1);
    EXPECT_EQ(Pick(single, {0}).second, "Time flies like an arrow.");
    EXPECT_EQ(Random->Draws, 2);
}

TEST_F(MessageTest, MarkedQuotedAndMixedlyEncodedFilesAreRead) {
    // A byte-order mark, a quoted format, UTF-8 lines and one line in the Windows code page.
    const std::string file =
        "\xef\xbb\xbf[Header]\r\nFormat=\"Q&A\"\r\nDescription=D\xc3\xa9j\xc3\xa0 vu\r\n[Data]\r\n"
        "Q: Caf\xc3\xa9?\r\nA: Cr\xe8me.\r\n";
    // The byte-order mark is skipped and the quoted format accepted. The Windows code-page byte
    // \xe8 comes out as the UTF-8 pair \xc3\xa8, while lines already in UTF-8 stay as they are.
    EXPECT_EQ(Pick(file, {0}), TTexts("Caf\xc3\xa9?", "Cr\xc3\xa8me."));
    // The header text goes through the same decoding as the data lines.
    EXPECT_EQ(Form->HeaderDescription, "D\xc3\xa9j\xc3\xa0 vu");
}

TEST_F(MessageTest, MultiLineExample) {
    const std::string ml =
        "[Header]\nFormat=ML\n[Data]\n<START>\nFirst line\nSecond line\nThird line\n<END>\n"
        "<start>\nOnly line\n<END>\n";
    // Markers match in any case. A message's first line is the first text, and the lines after it
    // are joined with CR LF.
    EXPECT_EQ(Pick(ml, {0}), TTexts("First line", "Second line\r\nThird line"));
    // A one-line message puts that line in the last text, and the first text falls back to
    // Default1.
    EXPECT_EQ(Pick(ml, {1}), TTexts(Default1, "Only line"));
}

TEST_F(MessageTest, FormatMarkerAndPrefixRules) {
    struct Case {
        const char* name;
        std::string text;
        std::string first, last;
    };
    // Each case is picked with draw 0. A blank before [Data] stops it from counting as the marker,
    // and a NUL ends the text, so "ha" never joins the answer. A lone CR ends a line just as LF
    // does.
    const Case cases[] = {
        {"format with blanks, lower case", "[Header]\nFormat=  q&a  \n[Data]\nQ: q\nA: a\n", "q", "a"},
        {"marker in any case", "[Header]\nFormat=Q&A\n[dAtA]\nQ: q\nA: a\n", "q", "a"},
        {"blank before the marker", "[Header]\nFormat=Q&A\n [Data]\nQ: q\nA: a\n", Default1, Default2},
        {"no blank after Q:", "[Header]\nFormat=Q&A\n[Data]\nQ:x\nQ: y\nA: a\n", "y", "a"},
        {"lower-case q", "[Header]\nFormat=Q&A\n[Data]\nq: x\nQ: y\nA: a\n", "y", "a"},
        {"blank line ends the answers", "[Header]\nFormat=Q&A\nDescription=D\n[Data]\nQ: q\n\nA: a\n", "q",
         "D"},
        {"unknown format", "[Header]\nFormat=Poem\n[Data]\nQ: q\nA: a\n", Default1, Default2},
        {"empty format", "[Header]\nFormat=\n[Data]\nQ: q\nA: a\n", Default1, Default2},
        {"NUL ends the text", std::string("[Header]\nFormat=Q&A\n[Data]\nQ: q\nA: a") + '\0' + "ha\n", "q",
         "a"},
        {"lone CR line ends", "[Header]\rFormat=SINGLE\r[Data]\rone\r", Default1, "one"},
        {"three lines, one CR LF", "[Header]\nFormat=ML\n[Data]\n<START>\n1\n2\n3\n<END>\n", "1", "2\r\n3"},
    };
    for (const auto& c : cases) {
        // Draw 0 is enough here because every case has at most one candidate worth picking.
        auto [first, last] = Pick(c.text, {0});
        EXPECT_EQ(first, c.first) << c.name;
        EXPECT_EQ(last, c.last) << c.name;
    }
}

TEST_F(MessageTest, FieldsShowTheDefaultsForAnEmptyFormatButKeepTheirTextForAMissingFile) {
    Pick(kQA, {0});
    EXPECT_EQ(Form->Edit1.Text(), "Why is the sky blue?");
    // No draws are queued, since a file of an empty format offers nothing to draw from.
    Pick("[Header]\nFormat=\n[Data]\n", {});
    // An empty format resets the fields to the defaults.
    EXPECT_EQ(Form->Edit1.Text(), Default1);
    Pick(kQA, {0});
    // A missing file resets FirstText to the default but leaves the edit field showing the earlier
    // question.
    Form->TextFile = Prog("missing.txt");
    Form->PickMessage();
    EXPECT_EQ(Form->FirstText, Default1);
    EXPECT_EQ(Form->Edit1.Text(), "Why is the sky blue?");
}

TEST_F(MessageTest, FilesWithoutMessagesOfTheirFormatAreNamedAndTheProblemSaid) {
    struct Case {
        std::string text;
        std::string problem;
    };
    const Case cases[] = {
        {"[Header]\nFormat=Q&A\n[Data]\nno questions\n",
         "holds no question: no line after its [Data] line starts with \"Q: \"."},
        {"[Header]\nFormat=ML\n[Data]\nno starts\n",
         "holds no message: no line after its [Data] line is \"<START>\"."},
        {"[Header]\nFormat=SINGLE\n[Data]\n", "holds no message: nothing follows its [Data] line."},
        {"[Header]\nFormat=ML\n[Data]\n<START>\n",
         "ends inside a message: the \"<START>\" on line 4 is not followed by a message and its \"<END>\"."},
        {"[Header]\nFormat=ML\n[Data]\n<START>\nlast\n",
         "ends inside a message: the \"<START>\" on line 4 is not followed by a message and its \"<END>\"."},
        {"[Header]\n\n\nFormat=ML\r\n\r\n[Data]\n\r\n<START>\n",
         "ends inside a message: the \"<START>\" on line 8 is not followed by a message and its \"<END>\"."},
    };
    for (const auto& c : cases) {
        // Each case first shows the sky question, so that the check below can tell that the fields
        // kept it through the error.
        Pick(kQA, {0});
        try {
            // This pick must throw, so the next line only runs when no error was raised.
            Pick(c.text, {0});
            ADD_FAILURE() << "no error for " << c.text;
        } catch (const std::runtime_error& e) {
            // The whole message is compared: "The message file ", the path, a space and then the
            // problem.
            EXPECT_EQ(std::string(e.what()), "The message file " + Prog("messages.txt") + " " + c.problem)
                << c.text;
        }
        // Even on an error, FirstText falls back to the default while the visible field keeps its
        // old text.
        EXPECT_EQ(Form->FirstText, Default1);
        EXPECT_EQ(Form->Edit1.Text(), "Why is the sky blue?") << "the fields keep what they showed";
    }
}

TEST_F(MessageTest, AFolderOrFifoUnderTheNameIsSaidNotTakenForAMissingFile) {
    struct Case {
        const char* name;
        std::function<void(const std::string&)> plant;
        std::string reason;
    };
    const Case cases[] = {
        {"a folder", [](const std::string& f) { fs::create_directory(f); }, "it is a directory"},
        {"a FIFO", [](const std::string& f) { ASSERT_EQ(::mkfifo(f.c_str(), 0600), 0); },
         "it is not a regular file"},
    };
    for (const auto& c : cases) {
        const std::string file = Prog(std::string("plant-") + c.name);
        // Puts a folder or a FIFO at the path before the form tries to read it.
        c.plant(file);
        TfmZephrix& form = Form ? *Form : CreatedForm();
        form.TextFile = file;
        try {
            form.PickMessage(); // must neither wait for a writer nor fall back in silence
            ADD_FAILURE() << c.name << ": no error";
        } catch (const std::runtime_error& e) {
            // Only the reason is looked for within the message, not the whole text.
            EXPECT_NE(std::string(e.what()).find(c.reason), std::string::npos) << c.name << ": " << e.what();
        }
        EXPECT_EQ(form.FirstText, Default1) << c.name;
    }
}

TEST_F(MessageTest, ASingleFileOfOnlyCommentsGivesTheDefaultsInsteadOfDrawingForEver) {
    // Three draws are queued for a file where every data line is a comment or blank, and the
    // result is still the two defaults.
    EXPECT_EQ(Pick("[Header]\nFormat=SINGLE\n[Data]\n; one\n\n; two\n", {0, 1, 2}),
              TTexts(Default1, Default2));
}

TEST_F(MessageTest, EveryPickReseedsTheGenerator) {
    Pick(kQA, {0});
    const int before = Random->Reseeds;
    // A second pick on the same form must reseed exactly once more.
    Form->PickMessage();
    EXPECT_EQ(Random->Reseeds, before + 1);
}

TEST_F(MessageTest, ReadMessageCanKeepThePrefixes) {
    Write(Prog("m.txt"), kQA);
    TfmZephrix& form = CreatedForm();
    // The answerless third question takes this text as its answer, shown after an "A: " prefix.
    form.HeaderDescription = "Did you know?";
    std::vector<std::string> lines;
    Random->Values = {2};
    // The false argument keeps the "Q: " and "A: " prefixes in the lines returned.
    form.ReadMessage(Prog("m.txt"), lines, false);
    EXPECT_EQ(lines, (std::vector<std::string>{"Q: Is there an answer to this one?", "A: Did you know?"}));
}

// What an editor saves as "Unicode": UTF-16 with its byte-order mark, little or big endian.
TEST_F(MessageTest, Utf16FilesAreRead) {
    // U+1F600 lies outside the basic plane, so in UTF-16 it takes two code units, a surrogate
    // pair.
    const std::u16string text = u"[Header]\r\nFormat=Q&A\r\nDescription=Caf\u00e9\r\n[Data]\r\n"
                                u"Q: Gr\u00fc\u00dfe \U0001F600?\r\nA: \u4f60\u597d\r\n";
    for (const bool bigEndian : {false, true}) {
        // The byte-order mark tells the reader which byte order the units that follow are in.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            // Splits each 16-bit unit into its two bytes, and the order they are appended in sets
            // the endianness.
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        // Both byte orders must decode to the same UTF-8 texts.
        EXPECT_EQ(Pick(bytes, {0}), TTexts("Gr\u00fc\u00dfe \U0001F600?", "\u4f60\u597d")) << bigEndian;
        EXPECT_EQ(Form->HeaderDescription, "Caf\u00e9") << bigEndian;
    }
}

// A message file is read as a stream: neither its size, nor its number of lines, nor the length
// of one line makes the pick hold more than a little of it.
TEST_F(MessageTest, HugeFilesArePickedFromInLittleMemory) {
    const std::string head = "[Header]\nFormat=SINGLE\n[Data]\n";
    struct TCase {
        const char* Name;
        std::function<void(const std::string&)> Make;
        std::size_t MessageBytes;
    };
    const TCase cases[] = {
        {"2 GB sparse file: a NUL ends the text",
         [&](const std::string& file) {
             Write(file, head + "only line\n");
             // Growing the file pads it with zero bytes up to 2 GiB, so a NUL follows "only line"
             // and the reader must stop there. The expected 9 bytes are "only line".
             fs::resize_file(file, std::uintmax_t(2) << 30);
         },
         9},
        {"8 MB of line ends around one message",
         [&](const std::string& file) {
             // Four MiB of LF come before the message and four MiB of CR after it. The CR LF after
             // the message ends its line, so only the 9 bytes of "only line" remain.
             Write(file, head + std::string(4 << 20, '\n') + "only line\r\n" + std::string(4 << 20, '\r'));
         },
         9},
        {"8 MB of line ends in the header and before the message",
         [&](const std::string& file) {
             // Each value in this table is the expected length of LastText.
             Write(file, "[Header]\n" + std::string(4 << 20, '\n') + "Format=SINGLE\r\n" +
                             std::string(2 << 20, '\n') + "[Data]\n" + std::string(2 << 20, '\n') +
                             "only line");
         },
         9},
        {"a line of 16 MB is cut after 1 MiB, between characters",
         [&](const std::string& file) { Write(file, head + "a" + std::string(16 << 20, '\xe9') + "\n"); },
         (1 << 20) - 1},
    };
    for (const TCase& c : cases) {
        c.Make(Prog("messages.txt"));
        TfmZephrix& form = Form ? *Form : CreatedForm();
        form.TextFile = Prog("messages.txt");
        // The peak is reset just before the pick, so the difference measures only what the pick
        // itself made resident.
        testsupport::ResetPeakResident();
        const std::int64_t before = testsupport::PeakResident();
        form.PickMessage();
        EXPECT_LT(testsupport::PeakResident() - before, 24 * testsupport::kMegabyte) << c.Name;
        EXPECT_EQ(form.LastText.size(), c.MessageBytes) << c.Name;
        // The cut must not leave half a character behind.
        EXPECT_TRUE(platform::IsValidUtf8(form.LastText)) << c.Name;
        // Removing the file lets the next case start from nothing.
        fs::remove(Prog("messages.txt"));
    }
}

} // namespace
} // namespace zephrix::test
