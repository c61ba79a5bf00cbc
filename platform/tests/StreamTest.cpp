// Streams: complete reads and writes, files and memory.
#include "platform/Stream.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace platform {
namespace {

namespace fs = std::filesystem;

// Makes a folder under the system temporary directory, named with this process's id so that
// concurrent test processes get separate folders; the destructor removes it with everything
// inside, so each test that creates one leaves no files behind.
class TempDir {
public:
    TempDir() : FPath(fs::temp_directory_path() / ("platform-stream-" + std::to_string(::getpid()))) {
        fs::create_directories(FPath);
    }
    ~TempDir() { fs::remove_all(FPath); }
    std::string File(const std::string& name) const { return (FPath / name).string(); }
    // Counts only the folder's direct entries, without descending into subfolders.
    std::size_t EntryCount() const { return std::size_t(std::distance(fs::directory_iterator(FPath), {})); }

private:
    fs::path FPath;
};

TEST(MemoryStream, ReadsWritesSeeksAndGrows) {
    TMemoryStream s;
    // Trace: "abcdef" makes the size 6; "XYZ" written at 4 overwrites "ef" and adds one byte,
    // giving "abcdXYZ" of size 7.
    s.WriteBuffer("abcdef", 6);
    EXPECT_EQ(s.Size(), 6);
    s.SetPosition(4);
    s.WriteBuffer("XYZ", 3);
    EXPECT_EQ(s.Size(), 7);
    s.SetPosition(1);
    char buf[4] = {};
    EXPECT_EQ(s.Read(buf, 3), 3u);
    EXPECT_EQ(std::string(buf, 3), "bcd");
    EXPECT_EQ(s.Remaining(), 3);
    EXPECT_EQ(s.Seek(-1, TSeekOrigin::soEnd), 6);
    // Position is 6 of 7, so Read returns the single byte left rather than failing: Read may come
    // up short, unlike ReadBuffer.
    EXPECT_EQ(s.Read(buf, 4), 1u);
    EXPECT_THROW(s.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

TEST(Stream, ShortFixedSizeReadRaisesReadError) {
    TMemoryStream s(std::vector<std::uint8_t>{1, 2, 3});
    std::uint8_t buf[4];
    try {
        // ReadBuffer needs every requested byte: only three are there for a request of four, so it
        // must throw.
        s.ReadBuffer(buf, 4);
        FAIL() << "no exception";
    } catch (const EReadError& e) {
        EXPECT_STREQ(e.what(), "Stream read error");
    }
}

TEST(FileStream, CreatesReadsAndReportsMissingFiles) {
    TempDir dir;
    const auto name = dir.File("a.bin");
    {
        // The braces end the writing stream before the same file is opened again for reading.
        TFileStream out(name, TFileStream::TMode::Create);
        out.WriteBuffer("hello", 5);
    }
    TFileStream in(name, TFileStream::TMode::OpenRead);
    EXPECT_EQ(in.Size(), 5);
    char buf[8];
    // Asking for 8 bytes from a 5-byte file returns the 5 that exist.
    EXPECT_EQ(in.Read(buf, 8), 5u);
    EXPECT_THROW(in.WriteBuffer("x", 1), EWriteError);
    EXPECT_THROW(TFileStream(dir.File("missing"), TFileStream::TMode::OpenRead), EFOpenError);
    // Create fails when the parent folder does not exist, and it is reported as a create error,
    // not an open error.
    EXPECT_THROW(TFileStream(dir.File("no/such/dir"), TFileStream::TMode::Create), EFCreateError);
}

TEST(FileStream, OnlyRegularFilesAreOpenedForReadingAndWithoutWaiting) {
    TempDir dir;
    fs::create_directory(dir.File("folder"));
    // Opening a fifo for reading blocks until a writer appears, so this case only finishes if the
    // open refuses it without waiting.
    ASSERT_EQ(::mkfifo(dir.File("fifo").c_str(), 0600), 0); // no writer: a plain open would wait
    const struct {
        std::string Name, Message;
    } cases[] = {
        {dir.File("folder"), "Cannot open file \"" + dir.File("folder") + "\": it is a directory"},
        {dir.File("fifo"), "Cannot open file \"" + dir.File("fifo") + "\": it is not a regular file"},
        {"/dev/null", "Cannot open file \"/dev/null\": it is not a regular file"},
    };
    for (const auto& c : cases) {
        try {
            TFileStream in(c.Name, TFileStream::TMode::OpenRead);
            ADD_FAILURE() << c.Name;
        } catch (const EFOpenError& e) {
            EXPECT_EQ(e.what(), c.Message);
        }
    }
}

TEST(FileStream, AFailedWriteKeepsTheSystemsReason) {
    // /dev/full can be opened for writing, but each write to it fails with ENOSPC.
    TFileStream full("/dev/full", TFileStream::TMode::Create);
    EXPECT_EQ(full.WriteError(), 0);
    EXPECT_THROW(full.WriteBuffer("x", 1), EWriteError);
    // After the failed write, the stream keeps the system's errno value.
    EXPECT_EQ(full.WriteError(), ENOSPC);
}

TEST(FileStream, ReadingAheadNeverShowsInPositionsOrBytes) {
    // The same moves on a file and on memory holding the same bytes must give the same results:
    // small and large reads, across the read-ahead's edges, with seeks from every origin.
    TempDir dir;
    const auto name = dir.File("ahead.bin");
    // 300000 bytes with a varying pattern, so that a read from the wrong offset shows up as a
    // mismatch.
    std::vector<std::uint8_t> bytes(300000);
    for (std::size_t i = 0; i < bytes.size(); ++i) bytes[i] = std::uint8_t(i * 7 + i / 251);
    {
        TFileStream out(name, TFileStream::TMode::Create);
        out.WriteBuffer(bytes.data(), bytes.size());
    }
    TFileStream file(name, TFileStream::TMode::OpenRead);
    TMemoryStream memory(bytes);
    struct TStep {
        char Kind; // r read, b / c / e seek from beginning, current, end
        std::int64_t Value;
    };
    // Trace: after r1, r1023 and r70000 the position is 71024, and c-5 moves it to 71019. Later,
    // b299990 followed by r65536 reads only the last 10 bytes on both streams.
    const TStep steps[] = {{'r', 1},     {'r', 1023},   {'r', 70000}, {'c', -5},     {'r', 10},
                           {'c', 65530}, {'r', 20},     {'b', 10},    {'r', 200000}, {'c', -150000},
                           {'r', 3},     {'e', -4},     {'r', 10},    {'r', 1},      {'b', 299990},
                           {'c', 0},     {'r', 65536},  {'b', 0},     {'r', 131072}, {'b', 0},
                           {'r', 1},     {'r', 200000}, {'c', -100},  {'r', 50},     {'e', 0}};
    for (const TStep& step : steps) {
        // Labels a failure with its step, such as "c-5".
        SCOPED_TRACE(std::string(1, step.Kind) + std::to_string(step.Value));
        if (step.Kind == 'r') {
            std::vector<std::uint8_t> a(std::size_t(step.Value)), b(a.size());
            ASSERT_EQ(file.Read(a.data(), a.size()), memory.Read(b.data(), b.size()));
            EXPECT_EQ(a, b);
        } else {
            const TSeekOrigin origin = step.Kind == 'b'   ? TSeekOrigin::soBeginning
                                       : step.Kind == 'c' ? TSeekOrigin::soCurrent
                                                          : TSeekOrigin::soEnd;
            EXPECT_EQ(file.Seek(step.Value, origin), memory.Seek(step.Value, origin));
        }
        // The positions are compared after every step, because an error in the read-ahead would
        // shift the file's position while its bytes could still match.
        EXPECT_EQ(file.Position(), memory.Position());
    }
    // Asked for at the end only: measuring the size moves to the end and back, which could hide a
    // stale read-ahead between the steps above.
    file.SetPosition(1000);
    memory.SetPosition(1000);
    // From position 1000, both streams should report 299000 bytes remaining.
    EXPECT_EQ(file.Remaining(), memory.Remaining());
    EXPECT_EQ(file.Size(), memory.Size());
    // The file stream must refuse a seek before the start, just as the memory stream does.
    EXPECT_THROW(file.Seek(-1, TSeekOrigin::soBeginning), EStreamError);
}

} // namespace
} // namespace platform
