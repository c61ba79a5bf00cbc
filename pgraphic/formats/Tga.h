// Truevision Targa: the TGA reader (colour-mapped, true-colour and grey, uncompressed and
// run-length encoded) and the 8- and 24-bit writer. TGA has no signature: it is found by extension.
#pragma once

#include "pgraphic/FileFormat.h"

namespace pg {

class TTGAFileFormatReader : public TFileFormatReader {
public:
    TTGAFileFormatReader() : TFileFormatReader("tga", "Truevision Targa") {}
    std::string ClassName() const override { return "TTGAFileFormatReader"; }
    void Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) override;
    void GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) override;
};

class TTGAFileFormatWriter : public TFileFormatWriter {
public:
    TTGAFileFormatWriter()
        : TFileFormatWriter("tga", "Truevision Targa", ResolutionSet({cr256Colors, crTrueColor})) {}
    std::string ClassName() const override { return "TTGAFileFormatWriter"; }
    void Write(platform::TStream& Stream, TPixelGraphic& Graphic) override;
};

} // namespace pg
