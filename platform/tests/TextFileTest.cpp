// Text files read once: the same text while the file is unchanged, a new one after a change.
#include "platform/TextFile.h"

#include "TestFolder.h"
#include "platform/ProfileFile.h"
#include "platform/Stream.h"

#include <gtest/gtest.h>

namespace platform {
namespace {

using test::TTempFolder;

TEST(TextFile, IsReadAgainOnlyWhenTheFileChanged) {
    TTempFolder dir("text-file");
    const auto name = dir.File("a.txt");
    TTempFolder::Write(name, "one\r\ntwo\n");
    const auto first = TTextFile::Load(name);
    EXPECT_EQ(first->Lines(), (std::vector<std::string_view>{"one", "two"}));
    EXPECT_EQ(TTextFile::Load(name), first);
    // A save replaces the file: the next lookup sees the new contents.
    TIniFile(name).WriteString("S", "K", "v");
    const auto second = TTextFile::Load(name);
    EXPECT_NE(second, first);
    EXPECT_EQ(second->Lines(), (std::vector<std::string_view>{"one", "two", "[S]", "K=v"}));
    EXPECT_EQ(first->Lines().size(), 2u); // a text handed out stays valid
    EXPECT_THROW(TTextFile::Load(dir.File("missing.txt")), EFOpenError);
    EXPECT_THROW(TTextFile::Load(dir.Path()), EFOpenError);
}

} // namespace
} // namespace platform
