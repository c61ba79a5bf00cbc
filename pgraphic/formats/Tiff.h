// Tagged Image File Format: TIF/TIFF readers (uncompressed and PackBits strips) and the
// multi-image TIF/TIFF writers, following the TIFF members of TCodecSettings.
#pragma once

#include "pgraphic/FileFormat.h"

#include <cstdint>
#include <map>
#include <mutex>

namespace pg {

class TTIFFileFormatReader : public TFileFormatReader {
public:
    TTIFFileFormatReader() : TTIFFileFormatReader("tif") {}
    std::string ClassName() const override { return "TTIFFileFormatReader"; }
    bool MatchesHeader(std::span<const std::uint8_t> Header) const override;
    void Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) override;
    void GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) override;

protected:
    explicit TTIFFileFormatReader(std::string extension);
};

class TTIFFFileFormatReader : public TTIFFileFormatReader {
public:
    TTIFFFileFormatReader() : TTIFFileFormatReader("tiff") {}
    std::string ClassName() const override { return "TTIFFFileFormatReader"; }
};

class TTIFFileFormatWriter : public TFileFormatWriter {
public:
    TTIFFileFormatWriter();
    std::string ClassName() const override { return "TTIFFileFormatWriter"; }
    void Write(platform::TStream& Stream, TPixelGraphic& Graphic) override;
    void BeginWrite(platform::TStream& Stream) override;
    void WriteImage(platform::TStream& Stream, TPixelGraphic& Graphic) override;
    void EndWrite(platform::TStream& Stream) override;

private:
    // Where a file being written stands. Kept per stream, so that one writer writes several files
    // at once, from several threads.
    struct TOpenFile {
        std::int64_t Base = 0;     // where the TIFF data starts in the stream
        bool BigEndian = false;    // byte order of the file being written
        std::int64_t OpenLink = 0; // stream position of the link that the next directory fills
    };
    static TOpenFile Begin(platform::TStream& Stream);
    static void Append(platform::TStream& Stream, TPixelGraphic& Graphic, TOpenFile& File);

    std::mutex FLock;
    std::map<const platform::TStream*, TOpenFile> FOpenFiles;
};

class TTIFFFileFormatWriter : public TTIFFileFormatWriter {
public:
    TTIFFFileFormatWriter() {
        Extension = "tiff";
        ListInFilter = false;
    }
    std::string ClassName() const override { return "TTIFFFileFormatWriter"; }
};

} // namespace pg
