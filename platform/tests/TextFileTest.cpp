// Text files read once: the same text while the file is unchanged, a new one after a change.
#include "platform/TextFile.h"

#include "TestFolder.h"
#include "platform/ProfileFile.h"
#include "platform/Stream.h"

#include <chrono>
#include <filesystem>
#include <gtest/gtest.h>

namespace platform {
namespace {

using test::TTempFolder;

TEST(TextFile, IsReadAgainOnlyWhenTheFileChanged) {
    TTempFolder dir("text-file");
    const auto name = dir.File("a.txt");
    TTempFolder::Write(name, "one\r\ntwo\n");
    // Written a while ago, as most files are read.
    const auto past = std::filesystem::last_write_time(name) - std::chrono::seconds(10);
    std::filesystem::last_write_time(name, past);
    const auto first = TTextFile::Load(name);
    EXPECT_EQ(first->Lines(), (std::vector<std::string_view>{"one", "two"}));
    EXPECT_EQ(TTextFile::Load(name), first);
    // A save replaces the file: the next lookup sees the new contents.
    TIniFile(name).WriteString("S", "K", "v");
    const auto second = TTextFile::Load(name);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Lines(), (std::vector<std::string_view>{"one", "two", "[S]", "K=v"}));
    EXPECT_EQ(first->Lines().size(), 2u); // a text handed out stays valid
    // A file that was just written may change again within the grain of file times, keeping its
    // size and time: it is read every time.
    for (const char* text : {"ONE\nTWO\n", "one\nTWO\n", "ONE\ntwo\n"}) {
        TTempFolder::Write(name, text);
        EXPECT_EQ(TTextFile::Load(name)->Text(), text);
    }
    // Nothing keeps a text that no one holds any more: a large file is not kept in memory for later.
    std::weak_ptr<const TTextFile> last = TTextFile::Load(name);
    EXPECT_TRUE(last.expired());
    EXPECT_THROW(TTextFile::Load(dir.File("missing.txt")), EFOpenError);
    EXPECT_THROW(TTextFile::Load(dir.Path()), EFOpenError);
}

} // namespace
} // namespace platform
