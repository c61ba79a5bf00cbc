// Small text files read whole: parsed once while the file is the same, read again after a change,
// and refused without waiting or allocating when they are no regular file or too large.
#include "platform/TextFile.h"

#include "TestFolder.h"
#include "platform/ProfileFile.h"
#include "platform/Stream.h"

#include <fcntl.h>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace platform {
namespace {

using test::TTempFolder;

// Sets the file's modification time to `seconds` from now, to the nanosecond given.
void SetTime(const std::string& name, std::int64_t seconds, long nanoseconds) {
    timespec now{};
    ::clock_gettime(CLOCK_REALTIME, &now);
    const timespec times[2] = {now, {now.tv_sec + seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, name.c_str(), times, 0), 0);
}

TEST(TextFile, IsParsedOnceWhileTheFileIsTheSameWhateverItsAge) {
    TTempFolder dir("text-file");
    const auto name = dir.File("a.txt");
    // Written long ago, just now, and dated in the future: each is parsed once for many lookups.
    for (const std::int64_t age : {-3600, 0, 3600}) {
        TTempFolder::Write(name, "one\r\ntwo\n");
        if (age != 0) SetTime(name, age, 0);
        const auto first = TTextFile::Load(name);
        EXPECT_EQ(first->Lines(), (std::vector<std::string_view>{"one", "two"})) << age;
        EXPECT_EQ(TTextFile::Load(name), first) << age;
    }
    // A save replaces the file: the next lookup sees the new contents, and a text handed out stays.
    const auto old = TTextFile::Load(name);
    TIniFile(name).WriteString("S", "K", "v");
    const auto saved = TTextFile::Load(name);
    EXPECT_NE(saved, old);
    EXPECT_EQ(saved->Lines(), (std::vector<std::string_view>{"one", "two", "[S]", "K=v"}));
    EXPECT_EQ(old->Lines().size(), 2u);
}

TEST(TextFile, ARecentChangeThatKeepsSizeAndTimeIsStillSeen) {
    // File times have a coarse grain: two versions written within one tick may share size, time
    // and identity. For a recent time the contents decide.
    TTempFolder dir("text-file");
    const auto name = dir.File("a.txt");
    for (const char* text : {"ONE\nTWO\n", "one\nTWO\n", "ONE\ntwo\n"}) {
        TTempFolder::Write(name, text);
        SetTime(name, 0, 123456789);
        EXPECT_EQ(TTextFile::Load(name)->Text(), text);
    }
}

TEST(TextFile, WhatCannotBeReadWholeIsRefusedWithItsReason) {
    TTempFolder dir("text-file");
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0);
    TTempFolder::Write(dir.File("limit.txt"), std::string(std::size_t(TTextFile::kMaxBytes), 'x'));
    TTempFolder::Write(dir.File("over.txt"), std::string(std::size_t(TTextFile::kMaxBytes) + 1, 'x'));
    struct Case {
        std::string Name;
        std::string Reason;
    };
    const Case cases[] = {
        {dir.File("missing.txt"), ". No such file or directory"},
        {dir.Path(), ": it is a directory"},
        {dir.File("fifo"), ": it is not a regular file"},
        {"/dev/zero", ": it is not a regular file"},
        {dir.File("over.txt"), ": it is larger than 1 MiB"},
    };
    for (const Case& c : cases) {
        try {
            TTextFile::Load(c.Name);
            ADD_FAILURE() << c.Name << " was read";
        } catch (const EFOpenError& e) {
            EXPECT_EQ(std::string(e.what()), "Cannot open file \"" + c.Name + "\"" + c.Reason);
        }
    }
    EXPECT_EQ(TTextFile::Load(dir.File("limit.txt"))->Text().size(), std::size_t(TTextFile::kMaxBytes));
}

} // namespace
} // namespace platform
