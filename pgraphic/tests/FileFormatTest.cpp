// The reader and writer lists, reader detection, image information, gamma correction and the
// colour-resolution negotiation of saving.
#include "pgraphic/FileFormat.h"

#include "BmpFixtures.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/MessageBox.h"
#include "platform/Stream.h"

#include <cmath>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace pg {
namespace {

namespace fs = std::filesystem;

// Holds a scratch directory under the system temp directory, created on construction and removed
// with all its contents on destruction. Names lets a test compare the directory's contents to an
// exact list, for example to check that a failed save left no file behind.
class TempDir {
public:
    // The process id in the directory name keeps two test processes running at once from sharing,
    // and then deleting, each other's directory.
    TempDir() : FPath(fs::temp_directory_path() / ("pgraphic-formats-" + std::to_string(::getpid()))) {
        fs::create_directories(FPath);
    }
    ~TempDir() { fs::remove_all(FPath); }
    std::string File(const std::string& name) const { return (FPath / name).string(); }
    // Directory iteration order is unspecified, so the names are sorted before a test compares
    // them to an expected vector.
    std::vector<std::string> Names() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(FPath)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }

private:
    fs::path FPath;
};

// Registers a format for the lifetime of a test.
template <class T> class Registered {
public:
    // Keeps a raw pointer to the object before its ownership moves into the registry. The pointer
    // stays valid until the destructor unregisters it. Whether the object is registered as a
    // reader or a writer is decided at compile time by whether T derives from TFileFormatReader.
    template <class... Args> explicit Registered(Args&&... args) {
        auto object = std::make_unique<T>(std::forward<Args>(args)...);
        FObject = object.get();
        if constexpr (std::is_base_of_v<TFileFormatReader, T>)
            RegisterFileFormatReader(std::move(object));
        else
            RegisterFileFormatWriter(std::move(object));
    }
    // Unregisters through the same pointer and the same branch as the constructor, so later tests
    // see the lists as they were.
    ~Registered() {
        if constexpr (std::is_base_of_v<TFileFormatReader, T>)
            UnregisterFileFormatReader(FObject);
        else
            UnregisterFileFormatWriter(FObject);
    }
    // Lets a test change the registered object's public fields, such as Extension, FileGamma or
    // FailWhileWriting, while it stays registered.
    T* operator->() { return FObject; }

private:
    T* FObject;
};

// A reader without a signature: found only by its extension. It makes a 1 x 1 picture of the
// given gamma so that the loader's gamma correction can be watched.
class TGammaReader : public TFileFormatReader {
public:
    explicit TGammaReader(std::string extension) : TFileFormatReader(std::move(extension), "Gamma test") {}
    std::string ClassName() const override { return "TGammaReader"; }
    // Ignores the stream's bytes. In 24-bit the colour goes into the pixel itself. Otherwise it
    // goes into palette entry 0, so the test also sees whether gamma correction is applied to
    // palettes.
    void Read(platform::TStream&, TPixelGraphic& g, int) override {
        g.SetSize(1, 1, Format);
        if (Format == pf24Bit) {
            g.SetPixel(0, 0, RGB(128, 64, 255));
        } else {
            g.SetPaletteCount(1);
            g.SetPaletteEntry(0, RGB(128, 64, 255));
        }
        // Records the file's gamma, which the loader then compares with the display gamma after
        // Read returns.
        g.SetGamma(FileGamma);
    }
    long double FileGamma = 1.0L;
    TPixelFormat Format = pf24Bit;
};

// A writer that stores only 256 shades of gray and records what it was given.
class TGrayWriter : public TFileFormatWriter {
public:
    // By default the writer takes only 256 grays, so saving a true-colour picture has to go
    // through colour-resolution negotiation. Passing kAllColorResolutions lets it accept any
    // picture as it is.
    explicit TGrayWriter(TColorResolutions canWrite = ResolutionSet({cr256Grays}))
        : TFileFormatWriter("gry", "Gray test", canWrite) {}
    std::string ClassName() const override { return "TGrayWriter"; }
    void Write(platform::TStream& stream, TPixelGraphic& g) override {
        // Writes a few bytes before throwing, so a test can check what saving to a file does with
        // partial output.
        if (FailWhileWriting) {
            stream.WriteBuffer("partial", 7);
            throw std::runtime_error("disk full");
        }
        // Records the format, palette identity and first pixel the writer was handed, that is,
        // after any conversion made by saving.
        Format = g.PixelFormat();
        Ident = g.PaletteIdent();
        Pixel = g.GetPixel(0, 0);
        stream.WriteBuffer("gray", 4);
    }
    bool FailWhileWriting = false;
    TPixelFormat Format = pf24Bit;
    TPaletteIdent Ident = pNone;
    std::uint32_t Pixel = 0;
};

// Collects the Extension of each entry in list order, so the sortedness check sees the list
// exactly as returned.
std::vector<std::string> Extensions(const auto& list) {
    std::vector<std::string> out;
    for (const auto& item : list) out.push_back(item->Extension);
    return out;
}

TEST(FileFormats, ListsAreSortedByExtensionAsTheyGrow) {
    auto isSorted = [](const std::vector<std::string>& v) { return std::is_sorted(v.begin(), v.end()); };
    const auto readers = Extensions(FileFormatReaders());
    const auto writers = Extensions(FileFormatWriters());
    EXPECT_TRUE(isSorted(readers));
    EXPECT_TRUE(isSorted(writers));
    for (const char* ext : {"bmp", "dib", "rle"})
        EXPECT_NE(std::find(readers.begin(), readers.end(), ext), readers.end());
    for (const char* ext : {"bmp", "dib"})
        EXPECT_NE(std::find(writers.begin(), writers.end(), ext), writers.end());

    // "AAA" sorts before every lowercase extension because uppercase letters come first in byte
    // order. The test therefore expects it at the front of the writer list.
    Registered<TGrayWriter> late;
    late->Extension = "AAA";
    EXPECT_EQ(FileFormatWriters().front()->Extension, "AAA");
    EXPECT_TRUE(isSorted(Extensions(FileFormatWriters())));
    // "bmp" and "dib" are both writers, but only "bmp" appears in the filter, and "dib" accepts
    // every colour resolution.
    const auto& bmp = *std::find_if(FileFormatWriters().begin(), FileFormatWriters().end(),
                                    [](const auto& w) { return w->Extension == "bmp"; });
    EXPECT_TRUE(bmp->ListInFilter);
    const auto& dib = *std::find_if(FileFormatWriters().begin(), FileFormatWriters().end(),
                                    [](const auto& w) { return w->Extension == "dib"; });
    EXPECT_FALSE(dib->ListInFilter);
    EXPECT_EQ(dib->CanWriteResolutions, kAllColorResolutions);
}

// The BMP reader is chosen from the bytes despite the ".tga" extension, and detection puts the
// stream back at position 0. Across these calls both ".tga" and "TGA" are accepted as extensions.
TEST(FileFormats, ContentWinsOverTheExtension) {
    const auto bmp = test::BmpWithInfoHeader({}).Zeros(4).Bytes();
    platform::TMemoryStream bmpStream(bmp);
    bmpStream.SetPosition(0);
    TFileFormatReader* found = FindReader(bmpStream, ".tga");
    ASSERT_NE(found, nullptr);
    EXPECT_EQ(found->ClassName(), "TBMPFileFormatReader");
    EXPECT_EQ(bmpStream.Position(), 0);

    // Three bytes match no signature, so the TGA reader, which has none, can only be found here
    // through its extension.
    platform::TMemoryStream other(std::vector<std::uint8_t>{1, 2, 3});
    TFileFormatReader* tga = FindReader(other, "TGA");
    ASSERT_NE(tga, nullptr);
    EXPECT_EQ(tga->ClassName(), "TTGAFileFormatReader");
    // Readers with a signature are never chosen by extension, and a stream alone has none.
    EXPECT_EQ(FindReader(other, "bmp"), nullptr);
    EXPECT_EQ(FindReader(other, ""), nullptr);
    TPixelGraphic g;
    EXPECT_THROW(g.LoadFromStream(other), EPGUnknownFileFormat);
}

// GetImageInfo reports failure as false for junk content, a missing file and an empty name, rather
// than throwing.
TEST(FileFormats, ImageInfoForFiles) {
    TempDir dir;
    // Each 5-pixel 24-bit row holds 15 bytes, padded to 16 because BMP rows are 4-byte aligned.
    // That gives 6 * 16 bytes of pixels.
    const auto bytes =
        test::BmpWithInfoHeader({.Width = 5, .Height = 6, .BitCount = 24}).Zeros(6 * 16).Bytes();
    std::ofstream(dir.File("a.bmp"), std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    std::ofstream(dir.File("junk.bmp")) << "not a picture";
    TPGImageInfo info;
    ASSERT_TRUE(GetImageInfo(dir.File("a.bmp"), 0, info));
    EXPECT_EQ(info.Description, "Bitmap");
    EXPECT_EQ(info.Width, 5);
    EXPECT_EQ(info.Height, 6);
    EXPECT_FALSE(GetImageInfo(dir.File("junk.bmp"), 0, info));
    EXPECT_FALSE(GetImageInfo(dir.File("missing.bmp"), 0, info));
    EXPECT_FALSE(GetImageInfo("", 0, info));
}

TEST(FileFormats, ImageInfoLeavesTheStreamWhereItWas) {
    const auto good = test::BmpWithInfoHeader({.Width = 5, .Height = 6}).Zeros(6 * 16).Bytes();
    auto damaged = good;
    // Offset 14 is the first byte after the 14-byte file header, where the info header's size
    // field begins.
    damaged[14] = 99; // no known header size
    const std::pair<std::vector<std::uint8_t>, bool> cases[] = {{good, true}, {damaged, false}};
    for (const auto& [bytes, readable] : cases) {
        platform::TMemoryStream s;
        // Four leading bytes put the picture at position 4, and the stream must be back at 4
        // whether or not the header could be read.
        s.WriteBuffer("lead", 4);
        s.WriteBuffer(bytes.data(), bytes.size());
        s.SetPosition(4);
        TPGImageInfo info;
        EXPECT_EQ(GetImageInfo(s, "bmp", 0, info), readable);
        EXPECT_EQ(s.Position(), 4);
    }
}

// The extension is lowercased and taken after the last dot of the final path component. A dot in a
// directory name or a trailing dot gives an empty extension.
TEST(FileFormats, ExtensionsOfFileNames) {
    const std::pair<const char*, const char*> cases[] = {
        {"a.BMP", "bmp"}, {"/x/y.tar.gz", "gz"}, {"noext", ""}, {"/dir.d/file", ""}, {"trailing.", ""}};
    for (auto [name, ext] : cases) EXPECT_EQ(ExtensionOf(name), ext) << name;
}

TEST(Loading, GammaIsCorrectedToTheDisplayGamma) {
    Registered<TGammaReader> reader("gam");
    // The expected value is 255 * (v/255)^(gamma/1.8), with 1.8 as the display gamma. For gamma
    // 1.0 and v = 128: (0.502)^(0.556) ≈ 0.682, and 255 * 0.682 ≈ 173.9, which rounds to 174. A
    // channel of 255 stays 255.
    auto expected = [](int v, long double gamma) {
        return std::uint8_t(std::nearbyintl(255.0L * std::pow(v / 255.0L, gamma / 1.8L)));
    };
    struct Case {
        long double gamma;
        bool switchOn;
        TPixelFormat format;
        bool corrected;
    };
    // Cases that stay uncorrected: the switch off, gamma 1.85 (near enough to the display gamma to
    // be left alone), and gamma 0.
    const Case cases[] = {
        {1.0L, true, pf24Bit, true},   {1.0L, true, pf8Bit, true},  {1.0L, false, pf24Bit, false},
        {1.85L, true, pf24Bit, false}, {2.2L, true, pf24Bit, true}, {0.0L, true, pf24Bit, false},
    };
    for (const auto& c : cases) {
        reader->FileGamma = c.gamma;
        reader->Format = c.format;
        // GammaCorrection is global, so it is restored right after loading and later cases and
        // tests see it switched on.
        GammaCorrection = c.switchOn;
        TPixelGraphic g;
        platform::TMemoryStream s(std::vector<std::uint8_t>{0});
        g.LoadIndexFromStream(s, "gam", 0);
        GammaCorrection = true;
        const TRGB want =
            c.corrected ? RGB(expected(128, c.gamma), expected(64, c.gamma), 255) : RGB(128, 64, 255);
        EXPECT_EQ(g.GetPixelColor(0, 0), want)
            << double(c.gamma) << " " << c.switchOn << " " << int(c.format);
        // A corrected picture takes on the display gamma of 1.8, while an uncorrected one keeps
        // the gamma its file gave.
        EXPECT_EQ(g.Gamma(), c.corrected ? 1.8L : c.gamma);
    }
}

// The extension is rejected, in lowercase in the message, before any file is created, so the
// directory stays empty.
TEST(Saving, UnknownExtensionLeavesNoFile) {
    TempDir dir;
    TPixelGraphic g;
    g.SetSize(2, 2, pf24Bit);
    try {
        g.SaveToFile(dir.File("out.XYZ"));
        FAIL();
    } catch (const EPGUnknownExtension& e) {
        EXPECT_STREQ(e.what(), "Unknown file extension \"xyz\"");
    }
    EXPECT_TRUE(dir.Names().empty());
}

// The writer fails after writing partial output. The existing file must keep its old content, and
// neither the new name nor any other leftover file may remain.
TEST(Saving, AFailedWriteLeavesAnExistingFileAndNoLeftovers) {
    TempDir dir;
    Registered<TGrayWriter> writer(kAllColorResolutions);
    writer->FailWhileWriting = true;
    TPixelGraphic g;
    g.SetSize(2, 2, pf24Bit);
    std::ofstream(dir.File("kept.gry")) << "precious";
    EXPECT_THROW(g.SaveToFile(dir.File("kept.gry")), std::runtime_error);
    EXPECT_THROW(g.SaveToFile(dir.File("new.gry")), std::runtime_error);
    EXPECT_EQ(dir.Names(), std::vector<std::string>{"kept.gry"});
    std::ifstream in(dir.File("kept.gry"));
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "precious");
}

// A writer with an empty resolution set is rejected with an error naming its ClassName.
TEST(Saving, WriterWithoutUsableResolutions) {
    Registered<TGrayWriter> writer(TColorResolutions(0));
    TPixelGraphic g;
    g.SetSize(1, 1, pf24Bit);
    platform::TMemoryStream s;
    try {
        g.SaveToStreamAs(s, ".gry");
        FAIL();
    } catch (const EPGCanWriteResolutionsEmpty& e) {
        EXPECT_STREQ(e.what(), "TGrayWriter.CanWriteResolutions is empty");
    }
}

TEST(Saving, ColourResolutionFollowsTheWarningAction) {
    struct Case {
        TPGWarningAction action;
        platform::TModalResult answer;
        bool converts;
        int boxes;
        std::size_t buttons;
    };
    // pgwaIgnore converts silently, and pgwaOKBox converts after a one-button box. With
    // pgwaOKCancelBox the answer decides the outcome. pgwaRaise throws EPGCannotWriteColorRes
    // without showing any box.
    const Case cases[] = {
        {pgwaIgnore, platform::TModalResult::mrOK, true, 0, 0},
        {pgwaOKBox, platform::TModalResult::mrOK, true, 1, 1},
        {pgwaOKCancelBox, platform::TModalResult::mrOK, true, 1, 2},
        {pgwaOKCancelBox, platform::TModalResult::mrCancel, false, 1, 2},
        {pgwaRaise, platform::TModalResult::mrOK, false, 0, 0},
    };
    for (const auto& c : cases) {
        Registered<TGrayWriter> writer;
        std::vector<platform::TMessageBoxRequest> boxes;
        // The scoped handler records each box request in place of showing it and returns the
        // case's answer.
        platform::TScopedMessageBoxHandler recorder([&](const platform::TMessageBoxRequest& r) {
            boxes.push_back(r);
            return c.answer;
        });
        TPixelGraphic g;
        g.SetSize(2, 2, pf24Bit);
        g.SetPixel(0, 0, RGB(30, 60, 90));
        g.SetSaveColorResWarningAction(c.action);
        platform::TMemoryStream s;
        // After conversion the writer receives 8-bit 256 grays and writes its four bytes, "gray".
        // When there is no conversion, nothing reaches the stream.
        if (c.converts) {
            g.SaveToStreamAs(s, "gry");
            EXPECT_EQ(writer->Format, pf8Bit);
            EXPECT_EQ(writer->Ident, pGray256);
            EXPECT_EQ(s.Bytes().size(), 4u);
        } else {
            try {
                g.SaveToStreamAs(s, "gry");
                ADD_FAILURE() << "no exception for action " << int(c.action);
            } catch (const EPGCannotWriteColorRes& e) {
                EXPECT_STREQ(e.what(),
                             "The graphic cannot be saved with to a Gray test file with the current color "
                             "resolution (16.7 million colors)");
            }
            EXPECT_TRUE(s.Bytes().empty());
        }
        ASSERT_EQ(int(boxes.size()), c.boxes) << int(c.action);
        if (c.boxes) {
            EXPECT_EQ(boxes[0].Caption, "Warning");
            EXPECT_EQ(boxes[0].Text,
                      "The graphic cannot be saved to a Gray test file with the current color resolution "
                      "(16.7 million colors).\r\rThe graphic will be saved with a different color "
                      "resolution (256 shades of gray).");
            EXPECT_EQ(boxes[0].Buttons.size(), c.buttons);
        }
        // The image being saved is never changed.
        EXPECT_EQ(g.PixelFormat(), pf24Bit);
        EXPECT_EQ(g.GetPixel(0, 0), RGB(30, 60, 90));
    }
}

TEST(Saving, ResolutionOfEachFormatAndIdentity) {
    struct Case {
        TPixelFormat format;
        TPaletteIdent ident;
        TColorResolution resolution;
    };
    const Case cases[] = {
        {pf1Bit, pBlackWhite, crBlackWhite}, {pf1Bit, pUnknown, cr2Colors},
        {pf4Bit, pSys16, cr16SystemColors},  {pf4Bit, pGray16, cr16Grays},
        {pf4Bit, pUnknown, cr16Colors},      {pf8Bit, pGray256, cr256Grays},
        {pf8Bit, pSpecial216, cr256Colors},  {pf24Bit, pTrueColor, crTrueColor},
    };
    for (const auto& c : cases) {
        TPixelGraphic g;
        g.SetSize(1, 1, c.format);
        // Setting a palette count rather than an identity leaves the palette unidentified. For 1
        // bit that maps to cr2Colors rather than crBlackWhite.
        if (c.ident == pUnknown)
            g.SetPaletteCount(2);
        else
            g.SetPaletteIdent(c.ident);
        EXPECT_EQ(ColorResolutionOf(g), c.resolution) << int(c.format) << "/" << int(c.ident);
    }
    EXPECT_EQ(ColorResolutionName(cr16SystemColors), "16 system colors");
}

} // namespace
} // namespace pg
