// The reader and writer lists, reader detection and image information.
#include "formats/BuiltinFormats.h"
#include "pgraphic/FileFormat.h"
#include "pgraphic/Messages.h"
#include "pgraphic/PixelGraphic.h"
#include "platform/Stream.h"
#include "src/ActiveCodecSettings.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <mutex>

namespace pg {
namespace {

// Each byte goes through std::tolower as an unsigned char, so bytes above 127 never reach it as
// negative values. Every extension comparison in this file goes through this, so matching ignores
// ASCII case.
std::string Lower(std::string_view s) {
    std::string out(s);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return char(std::tolower(c)); });
    return out;
}

// Only one dot is removed: ".png" and "png" both give "png", while "..png" gives ".png".
std::string_view WithoutLeadingDot(std::string_view extension) {
    if (!extension.empty() && extension.front() == '.') extension.remove_prefix(1);
    return extension;
}

// Owns every registered reader and writer through their unique_ptrs; the built-in formats are
// added when it is constructed.
struct TRegistry {
    TReaderList Readers;
    TWriterList Writers;
    // Held while a list is checked and sorted, so that lookups from several threads sort it once.
    std::mutex SortLock;
    TRegistry() { RegisterBuiltinFormats(Readers, Writers); }
};

// A function-local static, so the built-in formats are registered on the first call from any
// function here, and that initialisation runs once even with concurrent callers.
TRegistry& Registry() {
    static TRegistry registry;
    return registry;
}

// Sorts by lower-cased extension when any neighbouring pair is out of order: after a registration,
// or after a format's extension was changed.
template <class List> List& Sorted(List& list) {
    // Both sides are lower-cased on every comparison. Because the sort is stable, readers or
    // writers with the same extension keep their registration order, and the lookups below return
    // the first of them.
    auto byExtension = [](const auto& a, const auto& b) { return Lower(a->Extension) < Lower(b->Extension); };
    const std::lock_guard lock(Registry().SortLock);
    if (!std::is_sorted(list.begin(), list.end(), byExtension))
        std::stable_sort(list.begin(), list.end(), byExtension);
    return list;
}

// Removes every entry owning `item`, which destroys that object; a pointer not in the list leaves
// the list unchanged.
template <class List, class T> void Unregister(List& list, const T* item) {
    std::erase_if(list, [&](const auto& p) { return p.get() == item; });
}

} // namespace

TColorResolution ColorResolutionOf(const TPixelGraphic& image) {
    const TPaletteIdent ident = image.PaletteIdent();
    switch (image.PixelFormat()) {
    case pf1Bit:
        return ident == pBlackWhite ? crBlackWhite : cr2Colors;
    case pf4Bit:
        return ident == pSys16 ? cr16SystemColors : ident == pGray16 ? cr16Grays : cr16Colors;
    case pf8Bit:
        return ident == pGray256 ? cr256Grays : cr256Colors;
    default:
        return crTrueColor;
    }
}

std::string ColorResolutionName(TColorResolution resolution) {
    // The message for a resolution is found at its enum value's offset from
    // msg::ColorResBlackWhite, so the message ids must stay in the same order as TColorResolution.
    return PGMessage(msg::ColorResBlackWhite + resolution);
}

// The default never matches, so a reader relying on it is found only by extension.
bool TFileFormatReader::MatchesHeader(std::span<const std::uint8_t>) const {
    return false;
}

void TFileFormatReader::Read(platform::TStream&, TPixelGraphic&, int) {}

// Description is not touched here, so the value ReadImageInfo sets before calling GetInfo survives
// this reset.
void TFileFormatReader::GetInfo(platform::TStream&, int, TPGImageInfo& Info) {
    Info.SubFormat.clear();
    Info.Details.clear();
    Info.Colors.clear();
    Info.Width = 0;
    Info.Height = 0;
    Info.BitsPerPixel = 0;
    Info.ImageCount = 1;
}

const TReaderList& FileFormatReaders() {
    return Sorted(Registry().Readers);
}
const TWriterList& FileFormatWriters() {
    return Sorted(Registry().Writers);
}

void RegisterFileFormatReader(std::unique_ptr<TFileFormatReader> reader) {
    Registry().Readers.push_back(std::move(reader));
}
void RegisterFileFormatWriter(std::unique_ptr<TFileFormatWriter> writer) {
    Registry().Writers.push_back(std::move(writer));
}
void UnregisterFileFormatReader(const TFileFormatReader* reader) {
    Unregister(Registry().Readers, reader);
}
void UnregisterFileFormatWriter(const TFileFormatWriter* writer) {
    Unregister(Registry().Writers, writer);
}

// Tries, in sorted order, every reader that detects by content against the first bytes, and only
// then the extension-only readers. Any exception, from the stream or a reader, yields nullptr.
TFileFormatReader* FindReader(platform::TStream& Stream, std::string_view Extension) {
    try {
        const std::string extension = Lower(WithoutLeadingDot(Extension));
        // A stream shorter than 17 bytes gives a shorter span: a 5-byte file passes 5 bytes, so
        // MatchesHeader must check the length it gets.
        std::array<std::uint8_t, 17> header{};
        const std::int64_t start = Stream.Position();
        std::size_t got = 0;
        try {
            got = Stream.Read(header.data(), header.size());
        } catch (...) {
            // The position is restored before the error propagates, and the outer catch then turns
            // it into nullptr.
            Stream.SetPosition(start);
            throw;
        }
        Stream.SetPosition(start);
        const std::span<const std::uint8_t> bytes(header.data(), got);

        const auto& readers = FileFormatReaders();
        for (const auto& reader : readers)
            if (reader->DetectsByContent && reader->MatchesHeader(bytes)) return reader.get();
        // With no extension, the extension-only readers are skipped entirely, even one registered
        // with an empty Extension.
        if (!extension.empty())
            for (const auto& reader : readers)
                if (!reader->DetectsByContent && Lower(reader->Extension) == extension) return reader.get();
    } catch (...) {
    }
    return nullptr;
}

// There is no content test for writers: the first writer in sorted order whose lower-cased
// extension equals the argument wins.
TFileFormatWriter* FindWriter(std::string_view Extension) {
    const std::string extension = Lower(WithoutLeadingDot(Extension));
    for (const auto& writer : FileFormatWriters())
        if (Lower(writer->Extension) == extension) return writer.get();
    return nullptr;
}

TPGImageInfo ReadImageInfo(platform::TStream& Stream, std::string_view Extension, int ImageIndex,
                           const TCodecSettings& Settings) {
    // Kept alive for the whole call, including the reader's GetInfo.
    const TActiveCodecSettings active(Settings);
    TFileFormatReader* reader = FindReader(Stream, Extension);
    if (!reader) PGRaise<EPGUnknownFileFormat>(msg::UnknownFileFormat);
    // FindReader has already put the stream back, so this is the caller's position.
    const std::int64_t start = Stream.Position();
    TPGImageInfo info;
    info.Description = reader->Description;
    try {
        reader->GetInfo(Stream, ImageIndex, info);
    } catch (...) {
        // The caller's position is kept whether or not the reader understood the file.
        Stream.SetPosition(start);
        throw;
    }
    Stream.SetPosition(start);
    return info;
}

TPGImageInfo ReadImageInfo(const std::string& FileName, int ImageIndex, const TCodecSettings& Settings) {
    platform::TFileStream file(FileName, platform::TFileStream::TMode::OpenRead);
    return ReadImageInfo(file, ExtensionOf(FileName), ImageIndex, Settings);
}

// Info is assigned only on success, so a failure leaves it as the caller passed it.
bool GetImageInfo(platform::TStream& Stream, std::string_view Extension, int ImageIndex, TPGImageInfo& Info) {
    try {
        Info = ReadImageInfo(Stream, Extension, ImageIndex);
        return true;
    } catch (...) {
        return false;
    }
}

bool GetImageInfo(const std::string& FileName, int ImageIndex, TPGImageInfo& Info) {
    if (FileName.empty()) return false;
    try {
        Info = ReadImageInfo(FileName, ImageIndex);
        return true;
    } catch (...) {
        return false;
    }
}

// Only '/' counts as a separator. "a/b.PNG" gives "png"; "dir.v2/file" gives "" because the dot
// lies before the last slash; "name." gives "".
std::string ExtensionOf(const std::string& FileName) {
    const auto slash = FileName.find_last_of('/');
    const auto dot = FileName.find_last_of('.');
    if (dot == std::string::npos || (slash != std::string::npos && dot < slash)) return {};
    return Lower(std::string_view(FileName).substr(dot + 1));
}

} // namespace pg
