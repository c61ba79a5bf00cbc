// Tagged Image File Format: TIF/TIFF readers (uncompressed and PackBits strips) and the
// multi-image TIF/TIFF writers. The settings both follow are in pgraphic/TiffSettings.h.
#pragma once

#include "pgraphic/FileFormat.h"

#include <cstdint>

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
    std::int64_t FBase = 0;     // where the TIFF data starts in the stream
    bool FBigEndian = false;    // byte order of the file being written
    std::int64_t FOpenLink = 0; // stream position of the link that the next directory fills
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
