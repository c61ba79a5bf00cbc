// Paintbrush pictures: the PCX reader (monochrome, 16-colour planar, 256-colour and 24-bit).
#pragma once

#include "pgraphic/FileFormat.h"

namespace pg {

class TPCXFileFormatReader : public TFileFormatReader {
public:
    TPCXFileFormatReader();
    std::string ClassName() const override { return "TPCXFileFormatReader"; }
    bool MatchesHeader(std::span<const std::uint8_t> Header) const override;
    void Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) override;
    void GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) override;
};

} // namespace pg
