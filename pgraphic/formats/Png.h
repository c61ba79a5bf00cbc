// Portable Network Graphics files: the PNG reader and writer on the system's PNG codec.
#pragma once

#include "pgraphic/FileFormat.h"
#include "pgraphic/PngSettings.h"

namespace pg {

class TPNGFileFormatReader : public TFileFormatReader {
public:
    TPNGFileFormatReader() : TFileFormatReader("png", "Portable Network Graphics") {
        // Turned on as in the portable bitmap readers, which pair the flag with a MatchesHeader
        // override that tests the leading bytes, as this class also declares.
        DetectsByContent = true;
    }
    std::string ClassName() const override { return "TPNGFileFormatReader"; }
    bool MatchesHeader(std::span<const std::uint8_t> Header) const override;
    void Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) override;
    void GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) override;
};

class TPNGFileFormatWriter : public TFileFormatWriter {
public:
    // The portable bitmap writers each pass a set with one colour resolution; this writer passes
    // kAllColorResolutions instead.
    TPNGFileFormatWriter() : TFileFormatWriter("png", "Portable Network Graphics", kAllColorResolutions) {}
    std::string ClassName() const override { return "TPNGFileFormatWriter"; }
    void Write(platform::TStream& Stream, TPixelGraphic& Graphic) override;
};

} // namespace pg
