// The pgraphic command: its output lines, conversions and exit codes, run as a real process.
#include "BmpFixtures.h"
#include "pgraphic/OptimizedPalette.h"
#include "pgraphic/PixelGraphic.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

namespace pg {
namespace {

namespace fs = std::filesystem;

// Result of one run of the tool: the exit status (or -1 when the shell did not end normally, as
// after a signal) and everything it wrote to stdout and stderr.
struct TResult {
    int Status;
    std::string Out;
    std::string Err;
};

// Each test gets a fresh scratch folder named after the process id; the constructor makes it and
// the destructor deletes it with everything inside, so tests in one process reuse the name but
// never see each other's files.
class ToolTest : public testing::Test {
protected:
    ToolTest() : FDir(fs::temp_directory_path() / ("pgraphic-tool-" + std::to_string(::getpid()))) {
        fs::create_directories(FDir);
    }
    ~ToolTest() override { fs::remove_all(FDir); }

    // Joins a name onto the scratch folder; File("") gives the folder itself with a trailing
    // separator, which the tests use to list or prefix it.
    std::string File(const std::string& name) const { return (FDir / name).string(); }

    // `shellPrefix` runs before the tool in the same shell (to set limits, say).
    TResult Run(const std::string& arguments, const std::string& shellPrefix = "") const {
        // Both capture files sit in the scratch folder and are overwritten by every run, so a
        // result must be read before the next Run.
        const std::string out = File("stdout.txt"), err = File("stderr.txt");
        // The arguments are pasted unquoted into a shell line, so paths and options must hold no
        // spaces or shell characters; stdin comes from /dev/null so a tool that tried to read it
        // gets end of file at once instead of waiting.
        const std::string command =
            shellPrefix + std::string(PG_TOOL) + " " + arguments + " >" + out + " 2>" + err + " </dev/null";
        // std::system goes through /bin/sh, so the status seen is the shell's: 127 if the tool
        // cannot be started, and the tool's own code otherwise, since the tool is the last
        // command.
        const int raw = std::system(command.c_str());
        return {WIFEXITED(raw) ? WEXITSTATUS(raw) : -1, Read(out), Read(err)};
    }

    // Runs the tool and gives its peak resident memory in bytes; -1 when it did not end with 0.
    static std::int64_t PeakResidentOfRun(const std::vector<std::string>& arguments) {
        // execv wants non-const char pointers; the strings behind them belong to the caller's
        // vector and stay alive until execv replaces the child.
        std::vector<char*> argv{const_cast<char*>(PG_TOOL)};
        for (const std::string& a : arguments) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Only the child runs this: its output is thrown away, and if execv fails it ends with
            // 127, which the parent then reports as -1.
            const int null = ::open("/dev/null", O_WRONLY);
            ::dup2(null, 1);
            ::dup2(null, 2);
            ::execv(PG_TOOL, argv.data());
            ::_exit(127);
        }
        int status = 0;
        rusage usage{};
        // wait4 reaps this one child and fills in its own resource usage, so the peak measured is
        // the tool's alone and not the test's.
        if (pid < 0 || ::wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
            return -1;
        // On Linux ru_maxrss counts kilobytes, hence the factor 1024.
        return std::int64_t(usage.ru_maxrss) * 1024;
    }

    static std::string Read(const std::string& file) {
        std::ifstream in(file, std::ios::binary);
        // A file that cannot be opened yields an empty string, since the stream iterator then
        // equals the end at once.
        return {std::istreambuf_iterator<char>(in), {}};
    }

    void Write(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
        // The temporary stream is closed at the end of the statement, so the bytes are on disk
        // before the next Run reads them.
        std::ofstream(File(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }

    // A 640 x 400 picture with many colours, saved as a 24-bit BMP.
    std::string ManyColourPicture() const {
        TPixelGraphic g;
        g.SetSize(640, 400, pf24Bit);
        // Red rises across the width and green down the height, and blue from x ^ y changes
        // between neighbours; at (639, 399) this gives RGB(255, 255, 240), since 639 ^ 399 is 1008
        // and 1008 & 0xFF is 240.
        for (int y = 0; y < 400; ++y)
            for (int x = 0; x < 640; ++x)
                g.SetPixel(x, y,
                           RGB(std::uint8_t(x * 255 / 639), std::uint8_t(y * 255 / 399),
                               std::uint8_t((x ^ y) & 0xFF)));
        // Every call rewrites the same picture.bmp and returns its path.
        g.SaveToFile(File("picture.bmp"));
        return File("picture.bmp");
    }

private:
    fs::path FDir;
};

TEST_F(ToolTest, InfoPrintsTheImageDescription) {
    // The negative height marks a top-down BMP; 24 zero bytes are its raster: 3 pixels of 3 bytes
    // make 9, padded to 12 per row, times 2 rows.
    Write("a.bmp", test::BmpWithInfoHeader({.Width = 3, .Height = -2, .BitCount = 24}).Zeros(24).Bytes());
    const TResult r = Run("info " + File("a.bmp"));
    EXPECT_EQ(r.Status, 0) << r.Err;
    EXPECT_EQ(r.Out,
              "Description: Bitmap\nSubFormat: Windows, RGB, Top-Down\nDetails: \nWidth: 3\nHeight: -2\n"
              "Colors: 16.7M\nBitsPerPixel: 24\nImageCount: 1\n");
}

TEST_F(ToolTest, FailuresSayWhyAndSetTheExitStatus) {
    std::ofstream(File("junk.bmp")) << "this is no picture";
    // Only the planes field is set wrong, so the reader fails on that field and names it in the
    // message.
    Write("bad.bmp", test::BmpWithInfoHeader({.Planes = 3}).Bytes());
    // A TGA header cut inside, a PGM cut inside its last sample, and files that are no files.
    Write("cut.tga", {0, 0, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 2, 0});
    std::ofstream(File("cut.pgm")) << "P2\n3 1\n255\n1 67 5";
    // A folder and a FIFO named like BMP files show that the tool checks the kind of file, not its
    // extension; a FIFO opened for reading would wait for a writer, so it must be refused before
    // it is read.
    fs::create_directory(File("folder.bmp"));
    ASSERT_EQ(::mkfifo(File("fifo.bmp").c_str(), 0600), 0);
    struct Case {
        std::string arguments;
        int status;
        std::string errStart;
    };
    // Exit status 1 means a file could not be read or written, and 2 means the command line itself
    // was wrong.
    const Case cases[] = {
        {"info " + File("missing.bmp"), 1, "pgraphic: Cannot open file"},
        {"info " + File("junk.bmp"), 1, "pgraphic: " + File("junk.bmp") + ": Unknown file format\n"},
        {"info " + File("bad.bmp"), 1,
         "pgraphic: " + File("bad.bmp") + ": BMP: BitmapInfoHeader.biPlanes invalid\n"},
        {"convert " + File("junk.bmp") + " " + File("out.bmp"), 1,
         "pgraphic: " + File("junk.bmp") + ": Unknown file format\n"},
        {"info " + File("cut.tga"), 1, "pgraphic: " + File("cut.tga") + ": TGA: Unexpected end of file\n"},
        {"convert " + File("cut.tga") + " " + File("out.bmp"), 1,
         "pgraphic: " + File("cut.tga") + ": TGA: Unexpected end of file\n"},
        {"convert " + File("cut.pgm") + " " + File("out.bmp"), 1,
         "pgraphic: " + File("cut.pgm") + ": PBM, PGM, PPM: Unexpected end of file\n"},
        {"info " + File("folder.bmp"), 1,
         "pgraphic: Cannot open file \"" + File("folder.bmp") + "\": it is a directory\n"},
        {"info " + File("fifo.bmp"), 1,
         "pgraphic: Cannot open file \"" + File("fifo.bmp") + "\": it is not a regular file\n"},
        {"convert " + File("fifo.bmp") + " " + File("out.bmp"), 1,
         "pgraphic: Cannot open file \"" + File("fifo.bmp") + "\": it is not a regular file\n"},
        {"", 2, "pgraphic: no command given\nusage:"},
        {"frobnicate", 2, "pgraphic: unknown command frobnicate\n"},
        {"info", 2, "pgraphic: info needs exactly one file\n"},
        {"convert a.bmp", 2, "pgraphic: convert needs an input and an output file\n"},
        {"convert a b --colors 1", 2, "pgraphic: --colors needs a number from 2 to 256\n"},
        {"convert a b --colors 300", 2, "pgraphic: --colors needs a number from 2 to 256\n"},
        {"convert a b --size 0x5", 2, "pgraphic: --size needs WIDTHxHEIGHT with both at least 1\n"},
        {"convert a b --size 5", 2, "pgraphic: --size needs WIDTHxHEIGHT with both at least 1\n"},
        {"convert a b --stretch slow", 2, "pgraphic: --stretch needs fast, medium or precise\n"},
        {"convert a b --system-colors", 2, "pgraphic: --system-colors goes with --colors\n"},
        {"convert a b --sharpen", 2, "pgraphic: unknown option --sharpen\n"},
        {"convert a b --index -1", 2, "pgraphic: --index needs an image number from 0 on\n"},
        {"convert " + File("junk.bmp") + " " + File("junk.bmp") + " " + File("two.tga"), 1,
         "pgraphic: Truevision Targa files hold a single image\n"},
    };
    // Every case runs in the same folder, so no case may create out.bmp for a later one to find.
    for (const auto& c : cases) {
        const TResult r = Run(c.arguments);
        EXPECT_EQ(r.Status, c.status) << c.arguments;
        // Only the start of stderr is compared, since some messages go on, such as the usage text
        // after "no command given".
        EXPECT_EQ(r.Err.substr(0, c.errStart.size()), c.errStart) << c.arguments;
        // A failing run writes nothing to stdout.
        EXPECT_EQ(r.Out, "") << c.arguments;
    }
    // The convert cases stop before their output file is created.
    EXPECT_FALSE(fs::exists(File("out.bmp")));
}

// Both runs need a 400 MB raster under a 300 MB address limit, so the allocation has to fail and
// the tool has to report it rather than crash.
TEST_F(ToolTest, ImagesTooLargeForTheMemoryLimitEndWithAMessage) {
#if defined(__SANITIZE_ADDRESS__)
    // The address sanitizer reserves far more address space than the limit allows, so the run
    // could not start at all.
    GTEST_SKIP() << "the sanitizer needs an unlimited address space";
#endif
    // 20000 x 20000 at 8 bits is 400 MB of raster; the file itself is only its headers.
    Write("huge.bmp", test::BmpWithInfoHeader({.Width = 20000, .Height = 20000, .BitCount = 8}, 1024)
                          .Zeros(1024 + 64)
                          .Bytes());
    Write("small.bmp", test::BmpWithInfoHeader({.Width = 2, .Height = 2}).Zeros(16).Bytes());
    // The first run takes the raster size from the file header and the second from --size, so the
    // failing allocation is reached both ways.
    for (const std::string& arguments :
         {"convert " + File("huge.bmp") + " " + File("out.bmp"),
          "convert " + File("small.bmp") + " " + File("out.bmp") + " --size 20000x20000"}) {
        // ulimit -v counts kilobytes, so 300000 allows about 300 MB, below the 400 MB the raster
        // alone needs.
        const TResult r = Run(arguments, "ulimit -v 300000; ");
        EXPECT_EQ(r.Status, 1) << arguments << "\n" << r.Err;
        // The message names CreateDIBSection, the call that allocates the raster.
        EXPECT_NE(r.Err.find("CreateDIBSection failed"), std::string::npos) << r.Err;
        EXPECT_FALSE(fs::exists(File("out.bmp")));
    }
}

// The 640 x 400 24-bit picture needs 768000 bytes of raster, far above what ulimit -f 100 lets the
// tool write.
TEST_F(ToolTest, AFileSizeLimitEndsWithAMessageAndLeavesNoFile) {
    const std::string picture = ManyColourPicture();
    const TResult r = Run("convert " + picture + " " + File("out.bmp"), "ulimit -f 100; ");
    EXPECT_EQ(r.Status, 1) << r.Err;
    // The failed write is reported through the system's "File too large" text after the file name.
    EXPECT_EQ(r.Err, "pgraphic: Cannot write file \"" + File("out.bmp") + "\". File too large\n");
    // Neither out.bmp nor any other file whose name contains it is left behind.
    for (const auto& entry : fs::directory_iterator(File("")))
        EXPECT_EQ(entry.path().filename().string().find("out.bmp"), std::string::npos) << entry.path();
}

// Qt would abort the viewer; it says why and ends with 1, before it looks at the file. No server
// listens at display 4093.
TEST_F(ToolTest, ViewWithoutADisplaySaysSo) {
    // Display variables are unset, set empty, pointed at a Wayland name with the X11 platform
    // forced, or pointed at a display with no server.
    for (const char* environment : {"env -u DISPLAY -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM ",
                                    "env DISPLAY= WAYLAND_DISPLAY= QT_QPA_PLATFORM= ",
                                    "env DISPLAY= WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=xcb ",
                                    "env -u WAYLAND_DISPLAY -u QT_QPA_PLATFORM DISPLAY=:4093 ",
                                    "env DISPLAY=:4093 WAYLAND_DISPLAY=wayland-0 QT_QPA_PLATFORM=xcb "}) {
        // The message is the same with and without a file argument, and picture.bmp does not exist
        // here.
        for (const char* arguments : {"view", "view picture.bmp"}) {
            const TResult r = Run(arguments, environment);
            EXPECT_EQ(r.Status, 1) << environment << arguments;
            EXPECT_EQ(r.Err, "pgraphic: cannot open display\n") << environment << arguments;
        }
    }
}

TEST_F(ToolTest, HelpVersionAndFormats) {
    // rfind from position 0 finds the text only at the very start, so this checks that --help
    // begins with the usage line.
    EXPECT_EQ(Run("--help").Out.rfind("usage: pgraphic info FILE", 0), 0u);
    EXPECT_EQ(Run("--version").Out, "pgraphic 0.1.0\n");
    const TResult formats = Run("formats");
    EXPECT_EQ(formats.Status, 0);
    // The reader list names bmp plainly, and the writer line checked next adds every subformat it
    // can write.
    EXPECT_NE(formats.Out.find("Readers:\n  bmp    Bitmap\n"), std::string::npos) << formats.Out;
    EXPECT_NE(formats.Out.find(
                  "  bmp    Bitmap (black and white, 2 colors, 16 shades of gray, 16 system colors, 16 "
                  "colors, 256 shades of gray, 256 colors, 16.7 million colors)\n"),
              std::string::npos)
        << formats.Out;
}

// Root converting into a folder a user may write: nothing the user planted there steers the output
// elsewhere, special files stay, and a planted file's set-id and world-write bits are not kept.
TEST_F(ToolTest, ConvertAsRootIsNotSteeredByWhatAUserPlantedInTheOutputFolder) {
    // Without root, the tool's check on what another user could have planted in the folder cannot
    // be set up.
    if (::geteuid() != 0) GTEST_SKIP() << "only root can be tricked this way";
    constexpr uid_t nobody = 65534;
    const std::string picture = ManyColourPicture();
    // The secret is root's and readable by root alone, so a write through the planted link would
    // be seen in its content.
    const std::string secret = File("secret");
    std::ofstream(secret) << "root's secret";
    ::chmod(secret.c_str(), 0600);
    // Handing the output folder to another user lets that user have planted everything below.
    fs::create_directories(File("out"));
    ::chown(File("out").c_str(), nobody, nobody);
    fs::create_symlink(secret, File("out/link.bmp"));
    ::lchown(File("out/link.bmp").c_str(), nobody, nobody);
    ASSERT_EQ(::mkfifo(File("out/fifo.bmp").c_str(), 0666), 0);
    // A character device is made here only so that the tool can be checked to refuse it.
    ASSERT_EQ(::mknod(File("out/null.bmp").c_str(), S_IFCHR | 0666, makedev(1, 3)), 0);
    std::ofstream(File("out/setid.bmp")) << "planted";
    ::chown(File("out/setid.bmp").c_str(), nobody, nobody);
    ::chmod(File("out/setid.bmp").c_str(), 06777);
    const std::pair<const char*, std::string> refused[] = {
        {"link.bmp",
         "the link \"" + File("out/link.bmp") + "\" is not followed, since another user could have made it"},
        {"fifo.bmp", "it is a FIFO, not a regular file"},
        {"null.bmp", "it is a device, not a regular file"},
    };
    for (const auto& [name, reason] : refused) {
        // Each refused target must fail with status 1 and a message naming why it was refused.
        const TResult r = Run("convert " + picture + " " + File("out/") + name);
        EXPECT_EQ(r.Status, 1) << name;
        EXPECT_EQ(r.Err, "pgraphic: Cannot create file \"" + File("out/") + name + "\": " + reason + "\n");
    }
    // The secret is unchanged, so the link was not followed.
    EXPECT_EQ(Read(secret), "root's secret");
    // The FIFO and the device are still there and still of their kind, so the tool did not replace
    // or remove them.
    EXPECT_TRUE(fs::is_fifo(File("out/fifo.bmp")));
    EXPECT_TRUE(fs::is_character_file(File("out/null.bmp")));

    // The planted regular file is the one target that may be written.
    ASSERT_EQ(Run("convert " + picture + " " + File("out/setid.bmp")).Status, 0);
    struct stat st {};
    ::stat(File("out/setid.bmp").c_str(), &st);
    // 0775 keeps neither the planted set-id bits nor world-write.
    EXPECT_EQ(st.st_mode & 07777, 0775u);
    // The result is owned by root, not by the user who planted the file.
    EXPECT_EQ(st.st_uid, 0u);
    // The folder holds exactly link.bmp, fifo.bmp, null.bmp and setid.bmp.
    EXPECT_EQ(std::distance(fs::directory_iterator(File("out")), {}), 4) << "no temporary file is left";
}

TEST_F(ToolTest, ConvertResizesAndReducesColours) {
    const std::string picture = ManyColourPicture();
    // 640 x 400 to 320 x 200 halves both sides, so fast stretching takes one source pixel from
    // each 2 x 2 block.
    ASSERT_EQ(Run("convert " + picture + " " + File("half.bmp") + " --size 320x200 --stretch fast").Status,
              0);
    TPixelGraphic half;
    half.LoadFromFile(File("half.bmp"));
    TPixelGraphic source;
    source.LoadFromFile(picture);
    EXPECT_EQ(half.Width(), 320);
    EXPECT_EQ(half.GetPixel(7, 5), source.GetPixel(14, 10)); // nearest: every second column and row

    // Sixteen colours fit in 4 bits, so the written BMP uses pf4Bit.
    ASSERT_EQ(Run("convert " + picture + " " + File("16.bmp") + " --colors 16 --no-dither").Status, 0);
    TPixelGraphic reduced;
    reduced.LoadFromFile(File("16.bmp"));
    EXPECT_EQ(reduced.PixelFormat(), pf4Bit);
    EXPECT_EQ(reduced.PaletteCount(), 16);

    // Two colours fit in 1 bit; dithering is on here, as --no-dither is not given.
    ASSERT_EQ(Run("convert " + picture + " " + File("2.bmp") + " --colors 2").Status, 0);
    reduced.LoadFromFile(File("2.bmp"));
    EXPECT_EQ(reduced.PixelFormat(), pf1Bit);
}

TEST_F(ToolTest, ConvertReadsAndWritesJpegAndPng) {
    const std::string picture = ManyColourPicture();
    ASSERT_EQ(Run("convert " + picture + " " + File("a.png")).Status, 0);
    ASSERT_EQ(Run("convert " + File("a.png") + " " + File("a.bmp")).Status, 0);
    // The BMP rebuilt from the PNG is byte-equal to the source, so every 24-bit colour survived.
    EXPECT_EQ(Read(File("a.bmp")), Read(picture)); // lossless both ways

    ASSERT_EQ(Run("convert " + File("a.png") + " " + File("b.jpg")).Status, 0);
    EXPECT_NE(Run("info " + File("b.jpg")).Out.find("SubFormat: JFIF, YCbCr\n"), std::string::npos);
    // A JPEG read back and cut to 16 colours is written as a palette PNG of the same size.
    ASSERT_EQ(Run("convert " + File("b.jpg") + " " + File("c.png") + " --colors 16").Status, 0);
    const TResult info = Run("info " + File("c.png"));
    EXPECT_NE(info.Out.find("SubFormat: palette\n"), std::string::npos) << info.Out;
    EXPECT_NE(info.Out.find("Width: 640\nHeight: 400\n"), std::string::npos) << info.Out;
}

TEST_F(ToolTest, ConvertToGraymapGoesThroughTheGrayTableAndInfoDescribesIt) {
    const std::string picture = ManyColourPicture();
    // The .pgm extension alone selects the graymap writer.
    const TResult r = Run("convert " + picture + " " + File("photo.pgm"));
    ASSERT_EQ(r.Status, 0) << r.Err;
    // The first 15 bytes are the whole header: "P2\n" is 3, "640 400\n" is 8 and "255\n" is 4.
    EXPECT_EQ(Read(File("photo.pgm")).substr(0, 15), "P2\n640 400\n255\n");
    EXPECT_EQ(Run("info " + File("photo.pgm")).Out,
              "Description: Portable Graymap\nSubFormat: ASCII\nDetails: \nWidth: 640\nHeight: 400\n"
              "Colors: 256\nBitsPerPixel: 8\nImageCount: 1\n");
    TPixelGraphic gray;
    gray.LoadFromFile(File("photo.pgm"));
    // A graymap loads with the 256-entry gray palette.
    EXPECT_EQ(gray.PaletteIdent(), pGray256);

    const TResult formats = Run("formats");
    // Reader lines name the format only; writer lines add the subformat in parentheses.
    for (const char* line :
         {"  pcx    Paintbrush\n", "  pbm    Portable Bitmap\n", "  pgm    Portable Graymap\n",
          "  ppm    Portable Pixelmap\n", "  pgm    Portable Graymap (256 shades of gray)\n",
          "  ppm    Portable Pixelmap (16.7 million colors)\n",
          "  pbm    Portable Bitmap (black and white)\n"})
        EXPECT_NE(formats.Out.find(line), std::string::npos) << line;
}

TEST_F(ToolTest, ConvertsToTgaAndTiffAndJoinsImagesInOneTiff) {
    const std::string picture = ManyColourPicture();
    TPixelGraphic source;
    source.LoadFromFile(picture);
    // Both .tif and .tiff choose the TIFF writer, and TGA and TIFF keep pixel (321, 17) exactly.
    for (const char* name : {"a.tga", "a.tif", "a.tiff"}) {
        const TResult r = Run("convert " + picture + " " + File(name));
        ASSERT_EQ(r.Status, 0) << name << r.Err;
        TPixelGraphic back;
        back.LoadFromFile(File(name));
        EXPECT_EQ(back.Width(), 640) << name;
        EXPECT_EQ(back.GetPixel(321, 17), source.GetPixel(321, 17)) << name;
    }

    // Two inputs and one TIFF output give one image per input, each resized and cut to 16 colours.
    ASSERT_EQ(Run("convert " + picture + " " + picture + " " + File("two.tif") + " --size 64x40 --colors 16")
                  .Status,
              0);
    const TResult info = Run("info " + File("two.tif"));
    EXPECT_EQ(info.Out,
              "Description: Tagged Image File Format\nSubFormat: I, Uncompr., RGB Palette\nDetails: \n"
              "Width: 64\nHeight: 40\nColors: 16\nBitsPerPixel: 4\nImageCount: 2\n");
    // Image numbers count from 0, so --index 1 takes the second image.
    ASSERT_EQ(Run("convert " + File("two.tif") + " " + File("second.bmp") + " --index 1").Status, 0);
    TPixelGraphic second;
    second.LoadFromFile(File("second.bmp"));
    EXPECT_EQ(second.Width(), 64);
    EXPECT_EQ(second.PixelFormat(), pf4Bit);
    // There is no image 2, and the TIFF reader's message is passed on with status 1.
    const TResult beyond = Run("convert " + File("two.tif") + " " + File("third.bmp") + " --index 2");
    EXPECT_EQ(beyond.Status, 1);
    EXPECT_EQ(beyond.Err, "pgraphic: " + File("two.tif") + ": TIFF: Index invalid\n");
}

// Each picture of a multi-image file is written as soon as it is read: three inputs take no more
// memory than one.
TEST_F(ToolTest, JoiningPicturesHoldsOneAtATime) {
    TPixelGraphic picture;
    // 2000 x 2000 pixels of 3 bytes are 12000000 bytes.
    picture.SetSize(2000, 2000, pf24Bit); // 12 MB of pixels
    // The orange pixels mark every seventh point of the diagonal, and (700, 700) is one of them,
    // since 700 is 7 x 100.
    for (int y = 0; y < 2000; y += 7) picture.SetPixel(y, y, RGB(255, 128, 0));
    picture.SaveToFile(File("big.bmp"));
    const std::int64_t one = PeakResidentOfRun({"convert", File("big.bmp"), File("one.tif")});
    const std::int64_t three =
        PeakResidentOfRun({"convert", File("big.bmp"), File("big.bmp"), File("big.bmp"), File("three.tif")});
    ASSERT_GT(one, 0);
    ASSERT_GT(three, 0);
    // 6 << 20 is 6 MiB, half of one picture's raster, so holding a second picture at once would
    // exceed the margin.
    EXPECT_LT(three - one, 6 << 20) << "one input: " << one << " bytes, three: " << three;
    const TResult info = Run("info " + File("three.tif"));
    EXPECT_NE(info.Out.find("ImageCount: 3\n"), std::string::npos) << info.Out;
    ASSERT_EQ(Run("convert " + File("three.tif") + " " + File("third.bmp") + " --index 2").Status, 0);
    TPixelGraphic third;
    third.LoadFromFile(File("third.bmp"));
    EXPECT_EQ(third.GetPixel(700, 700), RGB(255, 128, 0));
}

// The command's logo reduction must give the very bytes of the logo installer's steps.
TEST_F(ToolTest, LogoReductionMatchesTheInstallerByteForByte) {
    const std::string picture = ManyColourPicture();
    // --system-colors is only accepted together with --colors, as a case in the failure test
    // shows.
    const TResult r =
        Run("convert " + picture + " " + File("cli.bmp") + " --size 320x400 --colors 256 --system-colors");
    ASSERT_EQ(r.Status, 0) << r.Err;

    TPixelGraphic logo;
    logo.LoadFromFile(picture);
    // a holds the precise 24-bit stretch, and b gets a palette built from a before a is copied
    // into it with dithering; these are the steps the command's output is compared against.
    TPixelGraphic a, b;
    a.SetSize(320, 400, pf24Bit);
    a.SetStretchMode(smPrecise);
    a.Copy(logo);
    b.SetSize(320, 400, pf8Bit);
    b.SetDither(true);
    CreateOptimizedPalette(b, a, 256, true);
    b.SetPaletteCount(256);
    b.Copy(a);
    b.SaveToFile(File("installer.bmp"));

    const std::string cli = Read(File("cli.bmp"));
    // 14 bytes of file header, 40 of info header, 256 x 4 of palette and 320 x 400 one-byte pixels
    // make 129078.
    EXPECT_EQ(cli.size(), 129078u);
    // EXPECT_TRUE on the comparison keeps a failure from printing both 129 KB strings, which
    // EXPECT_EQ would do.
    EXPECT_TRUE(cli == Read(File("installer.bmp")));
}

} // namespace
} // namespace pg
