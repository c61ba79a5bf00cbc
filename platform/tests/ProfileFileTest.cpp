// Profile files: reading rules, the layout of new and edited files, and failed writes.
#include "platform/ProfileFile.h"

#include "TestFolder.h"
#include "platform/TextFile.h"
#include "testsupport/PeakResident.h"
#include "testsupport/UnprivilegedUser.h"

#include <chrono>
#include <fcntl.h>
#include <future>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {
namespace {

using test::TTempFolder;

// Each write shows up in the file read right after it, with no separate save call. A new key goes
// to the end of its own section. A new section goes to the end of the file. A key that is written
// again keeps its place.
TEST(ProfileFile, NewKeysAreAppendedInWriteOrderAndOldOnesKeepTheirPlace) {
    TTempFolder dir("profile");
    TIniFile ini(dir.File("x.INI"));
    ini.WriteString("General", "TextFile", "zephrix.txt");
    ini.WriteInteger("General", "Only One", 0);
    ini.WriteString("First Logo", "Font", "Arial");
    ini.WriteBool("First Logo", "Bold", false);
    ini.WriteString("General", "Added", "later");
    // The names keep the spelling of their first write. So the expected text still reads "General"
    // and "Only One", now with the value 2.
    ini.WriteInteger("general", "only one", 2); // sections and keys match in any case
    // "Added" lands at the end of [General], before [First Logo], not at the end of the file. A
    // false bool is stored as 0.
    EXPECT_EQ(TTempFolder::Read(dir.File("x.INI")),
              "[General]\nTextFile=zephrix.txt\nOnly One=2\nAdded=later\n[First Logo]\nFont=Arial\nBold=0\n");
}

TEST(ProfileFile, ReadsValuesTheWindowsWay) {
    TTempFolder dir("profile");
    const std::string longValue(1500, 'x');
    // The text mixes CRLF and LF line ends, puts a comment line before the first section, and pads
    // key and value with blanks.
    TTempFolder::Write(dir.File("x.ini"),
                       "; comment\r\n[S]\r\n  Text  =  padded value  \r\nHexA=0xFF\nHexB=$10\n"
                       "HexC=0XfF\nNeg=-12\nBad=12abc\nEmpty=\nBool=2\nZero=0\nHuge=99999999999\n"
                       "Long=" +
                           longValue + "\n[Other]\nText=other\n");
    TIniFile ini(dir.File("x.ini"));
    // Blanks around the key and the value are trimmed; the blank inside the value stays.
    EXPECT_EQ(ini.ReadString("S", "Text", "d"), "padded value");
    EXPECT_EQ(ini.ReadString("s", "TEXT", "d"), "padded value");
    EXPECT_EQ(ini.ReadString("S", "Missing", "d"), "d");
    EXPECT_EQ(ini.ReadString("Nope", "Text", "d"), "d");
    EXPECT_EQ(ini.ReadString("Other", "Text", "d"), "other");
    // A key that is present with an empty value gives "", not the default.
    EXPECT_EQ(ini.ReadString("S", "Empty", "d"), "");
    // Values longer than 1023 characters are cut to 1023.
    EXPECT_EQ(ini.ReadString("S", "Long", "").size(), 1023u);
    struct Case {
        const char* key;
        std::int32_t expected;
    };
    // Hex is read after a 0x, 0X or $ prefix. Trailing junk as in "12abc", an empty value,
    // non-numeric text, and 99999999999 (beyond the int32 range) all give the default 7, never a
    // partial number.
    const Case integers[] = {{"HexA", 255}, {"HexB", 16},   {"HexC", 255}, {"Neg", -12}, {"Bad", 7},
                             {"Empty", 7},  {"Missing", 7}, {"Text", 7},   {"Huge", 7}};
    for (const auto& c : integers) EXPECT_EQ(ini.ReadInteger("S", c.key, 7), c.expected) << c.key;
    // Any nonzero number, here 2, counts as true.
    EXPECT_TRUE(ini.ReadBool("S", "Bool", false));
    EXPECT_FALSE(ini.ReadBool("S", "Zero", true));
    EXPECT_TRUE(ini.ReadBool("S", "Missing", true));
    // A missing file reads as empty, so every read gives its default and nothing is thrown.
    EXPECT_EQ(TIniFile(dir.File("none.ini")).ReadString("S", "Text", "default"), "default");
}

TEST(ProfileFile, HexadecimalKeepsTheTopBit) {
    std::int32_t value = 0;
    // 0x80000005 is above the int32 maximum, yet hex is taken as a 32-bit pattern, so the top bit
    // survives. A prefix with no digits fails.
    EXPECT_TRUE(ParseProfileInteger("0x80000005", value));
    EXPECT_EQ(std::uint32_t(value), 0x80000005u);
    EXPECT_FALSE(ParseProfileInteger("0x", value));
    EXPECT_FALSE(ParseProfileInteger("$", value));
}

TEST(ProfileFile, WindowsCodePageFilesAreReadAsText) {
    TTempFolder dir("profile");
    // The value holds single bytes above 0x7F that are not valid UTF-8. The reader converts them,
    // so the string it returns holds multi-byte UTF-8 sequences in their place.
    TTempFolder::Write(dir.File("x.ini"), "[S]\nLine=Caf\xe9 \x80 5\n");
    EXPECT_EQ(TIniFile(dir.File("x.ini")).ReadString("S", "Line", ""), "Caf\xc3\xa9 \xe2\x82\xac 5");
}

TEST(ProfileFile, AByteOrderMarkBelongsToNoSection) {
    TTempFolder dir("profile");
    // A UTF-8 byte order mark comes before the first header, with CRLF line ends. The mark must
    // not be read as part of "[General]".
    TTempFolder::Write(dir.File("x.ini"), "\xef\xbb\xbf[General]\r\nA=1\r\n");
    TIniFile ini(dir.File("x.ini"));
    EXPECT_EQ(ini.ReadString("General", "A", ""), "1");
    ini.WriteString("General", "B", "2");
    // Rewriting drops the mark and turns CRLF into LF.
    EXPECT_EQ(TTempFolder::Read(dir.File("x.ini")), "[General]\nA=1\nB=2\n");
}

TEST(ProfileFile, Utf16FilesAreReadInEitherByteOrder) {
    TTempFolder dir("profile");
    const std::u16string text = u"[S]\r\nLine=Gr\u00fc\u00dfe \U0001F600\r\n";
    for (const bool bigEndian : {false, true}) {
        // The two-byte mark picks the order. Each UTF-16 unit, including both halves of the
        // surrogate pair that \U0001F600 needs, is then written high byte first or low byte first.
        std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
        for (const char16_t unit : text) {
            const char high = char(unit >> 8), low = char(unit & 0xFF);
            bytes += bigEndian ? std::string{high, low} : std::string{low, high};
        }
        TTempFolder::Write(dir.File("x.ini"), bytes);
        EXPECT_EQ(TIniFile(dir.File("x.ini")).ReadString("S", "Line", ""), "Gr\u00fc\u00dfe \U0001F600") << bigEndian;
    }
}

TEST(ProfileFile, MatchingQuotesAroundAValueAreDropped) {
    TTempFolder dir("profile");
    // Quotes are dropped only when the trimmed value starts and ends with the same quote character
    // and has more than one character. So D (a lone quote), C (mixed quotes) and F (text after the
    // closing quote) are kept as written.
    TTempFolder::Write(dir.File("x.ini"), "[S]\nA=\"Q&A\"\nB= 'single' \nC=\"mixed'\nD=\"\nE=\"\"\n"
                                          "F=\"in\" side\nG=\"  kept blanks \"\n");
    const TIniFile ini(dir.File("x.ini"));
    const std::pair<const char*, const char*> cases[] = {
        {"A", "Q&A"}, {"B", "single"},      {"C", "\"mixed'"},       {"D", "\""},
        {"E", ""},    {"F", "\"in\" side"}, {"G", "  kept blanks "},
    };
    for (auto [key, value] : cases) EXPECT_EQ(ini.ReadString("S", key, "?"), value) << key;
}

TEST(ProfileFile, AFailedWriteSaysWhere) {
    TTempFolder dir("profile");
    // "plain" is a file, so "plain/x.ini" has no folder to live in; "folder.ini" is a directory
    // standing where the file would go.
    TTempFolder::Write(dir.File("plain"), "a file, not a folder");
    std::filesystem::create_directories(dir.File("folder.ini"));
    for (const std::string& file : {dir.File("plain/x.ini"), dir.File("folder.ini")}) {
        TIniFile ini(file);
        try {
            ini.WriteString("S", "B", "2");
            ADD_FAILURE() << "no exception for " << file;
        } catch (const EIniFileException& e) {
            // The message names the full path that failed.
            EXPECT_EQ(std::string(e.what()), "Unable to write to " + file);
        }
    }
    // Neither failure leaves anything behind: the directory stays, and the test folder still holds
    // only its two entries.
    EXPECT_TRUE(std::filesystem::is_directory(dir.File("folder.ini")));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.Path()), {}), 2);
}

TEST(ProfileFile, AReadOnlySettingsFileIsNotReplacedEvenInAWritableFolder) {
    TTempFolder dir("profile");
    // The folder is open to all, so a rename into it would succeed; only the file's own read-only
    // mode can make the write fail.
    std::filesystem::permissions(dir.Path(), std::filesystem::perms::all);
    const std::string file = dir.File("zephrix.INI");
    // The write runs as an unprivileged user, because root passes permission checks. The lambda
    // returns 0 for the expected message, 1 when nothing is thrown, and 2 for another message.
    const int result = testsupport::RunUnprivileged([&] {
        TTempFolder::Write(file, "[S]\nB=1\n");
        std::filesystem::permissions(file, std::filesystem::perms::owner_read |
                                               std::filesystem::perms::group_read |
                                               std::filesystem::perms::others_read);
        try {
            TIniFile(file).WriteString("S", "B", "2");
            return 1;
        } catch (const EIniFileException& e) {
            return std::string(e.what()) == "Unable to write to " + file ? 0 : 2;
        }
    });
    EXPECT_EQ(result, 0);
    EXPECT_EQ(TTempFolder::Read(file), "[S]\nB=1\n");
}

TEST(ProfileFile, AFifoGivesTheDefaultsAndItsReasonWithoutWaiting) {
    TTempFolder dir("profile");
    const std::string fifo = dir.File("x.ini");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // The read runs on another thread, so that an open blocked waiting for a FIFO writer shows up
    // as a timeout after 30 seconds instead of hanging the test.
    auto read = std::async(std::launch::async, [&] {
        const TIniFile ini(fifo);
        std::string problem;
        try {
            // CheckReadable reports by throwing why the file would not be read.
            ini.CheckReadable();
        } catch (const EIniFileException& e) {
            problem = e.what();
        }
        return std::make_pair(ini.ReadString("S", "K", "default"), problem);
    });
    if (read.wait_for(std::chrono::seconds(30)) != std::future_status::ready) {
        ADD_FAILURE() << "reading a FIFO waits for a writer";
        // A writer that comes and goes lets the reader on.
        ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
    }
    const auto [value, problem] = read.get();
    EXPECT_EQ(value, "default");
    EXPECT_EQ(problem, "Cannot open file \"" + fifo + "\": it is not a regular file");
}

TEST(ProfileFile, AnAbsurdlyLargeFileIsNeitherReadNorReplaced) {
    // A sparse file of 2 GB: reading it whole would take that much memory.
    TTempFolder dir("profile");
    const std::string file = dir.File("x.ini");
    TTempFolder::Write(file, "[S]\nK=stored\n");
    std::filesystem::resize_file(file, std::uintmax_t(2) << 30);
    // The peak is reset so that the later difference measures only this read, which must add less
    // than 16 MB.
    testsupport::ResetPeakResident();
    const std::int64_t before = testsupport::PeakResident();
    TIniFile ini(file);
    EXPECT_EQ(ini.ReadString("S", "K", "default"), "default");
    EXPECT_LT(testsupport::PeakResident() - before, 16 * testsupport::kMegabyte);
    try {
        ini.CheckReadable();
        ADD_FAILURE() << "no reason given";
    } catch (const EIniFileException& e) {
        EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + file + "\": it is larger than 1 MiB");
    }
    // The write is refused and the size stays the same, so the file is not replaced by a small
    // rewrite.
    EXPECT_THROW(ini.WriteString("S", "K", "new"), EIniFileException);
    EXPECT_EQ(std::filesystem::file_size(file), std::uintmax_t(2) << 30);
    // A missing file and a readable one have nothing to report.
    EXPECT_NO_THROW(TIniFile(dir.File("missing.ini")).CheckReadable());
    // The file shrinks back to a small one. The same object then reads "stored", so the file is
    // read again on each call and not held from construction.
    TTempFolder::Write(file, "[S]\nK=stored\n");
    EXPECT_NO_THROW(ini.CheckReadable());
    EXPECT_EQ(ini.ReadString("S", "K", "default"), "stored");
}

} // namespace
} // namespace platform
