// The portable bitmap family: PBM, PGM and PPM readers and writers, ASCII and binary forms.
#pragma once

#include "pgraphic/FileFormat.h"

namespace pg {

// Reads all six forms (P1-P6); the registered classes differ only in extension and signature.
class TPxMFileFormatReader : public TFileFormatReader {
public:
    void Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) override;
    void GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) override;

protected:
    TPxMFileFormatReader(std::string extension, std::string description);
};

class TPBMFileFormatReader : public TPxMFileFormatReader {
public:
    TPBMFileFormatReader() : TPxMFileFormatReader("pbm", "Portable Bitmap") {}
    std::string ClassName() const override { return "TPBMFileFormatReader"; }
    bool MatchesHeader(std::span<const std::uint8_t> Header) const override;
};

class TPGMFileFormatReader : public TPxMFileFormatReader {
public:
    TPGMFileFormatReader() : TPxMFileFormatReader("pgm", "Portable Graymap") {}
    std::string ClassName() const override { return "TPGMFileFormatReader"; }
    bool MatchesHeader(std::span<const std::uint8_t> Header) const override;
};

class TPPMFileFormatReader : public TPxMFileFormatReader {
public:
    TPPMFileFormatReader() : TPxMFileFormatReader("ppm", "Portable Pixelmap") {}
    std::string ClassName() const override { return "TPPMFileFormatReader"; }
    bool MatchesHeader(std::span<const std::uint8_t> Header) const override;
};

// Writes the form its Extension names, in ASCII unless the settings ask for the binary forms.
class TPXMFileFormatWriter : public TFileFormatWriter {
public:
    void Write(platform::TStream& Stream, TPixelGraphic& Graphic) override;

protected:
    using TFileFormatWriter::TFileFormatWriter;
};

class TPBMFileFormatWriter : public TPXMFileFormatWriter {
public:
    TPBMFileFormatWriter() : TPXMFileFormatWriter("pbm", "Portable Bitmap", ResolutionSet({crBlackWhite})) {}
    std::string ClassName() const override { return "TPBMFileFormatWriter"; }
};

class TPGMFileFormatWriter : public TPXMFileFormatWriter {
public:
    TPGMFileFormatWriter() : TPXMFileFormatWriter("pgm", "Portable Graymap", ResolutionSet({cr256Grays})) {}
    std::string ClassName() const override { return "TPGMFileFormatWriter"; }
};

class TPPMFileFormatWriter : public TPXMFileFormatWriter {
public:
    TPPMFileFormatWriter() : TPXMFileFormatWriter("ppm", "Portable Pixelmap", ResolutionSet({crTrueColor})) {}
    std::string ClassName() const override { return "TPPMFileFormatWriter"; }
};

} // namespace pg
