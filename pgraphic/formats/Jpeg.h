// JPEG/JFIF files: the JPG/JPEG/JIF readers and writers on the system's JPEG codec.
#pragma once

#include "pgraphic/FileFormat.h"
#include "pgraphic/JpegSettings.h"

#include <cstdint>

namespace pg {

// Recognises a file by content when it starts with the bytes FF D8, and reads or describes image
// index 0 only; any other index fails.
class TJPGFileFormatReader : public TFileFormatReader {
public:
    TJPGFileFormatReader() : TJPGFileFormatReader("jpg") {}
    std::string ClassName() const override { return "TJPGFileFormatReader"; }
    bool MatchesHeader(std::span<const std::uint8_t> Header) const override;
    void Read(platform::TStream& Stream, TPixelGraphic& Graphic, int ImageIndex) override;
    void GetInfo(platform::TStream& Stream, int ImageIndex, TPGImageInfo& Info) override;

protected:
    // Shared by the jpeg and jif readers, which differ only in the extension passed here and in
    // ClassName.
    explicit TJPGFileFormatReader(std::string extension);
};

class TJPEGFileFormatReader : public TJPGFileFormatReader {
public:
    TJPEGFileFormatReader() : TJPGFileFormatReader("jpeg") {}
    std::string ClassName() const override { return "TJPEGFileFormatReader"; }
};

class TJIFFileFormatReader : public TJPGFileFormatReader {
public:
    TJIFFileFormatReader() : TJPGFileFormatReader("jif") {}
    std::string ClassName() const override { return "TJIFFileFormatReader"; }
};

// Takes 24-bit images, or 8-bit ones whose palette is 256 grays; any other pixel format fails
// before the codec starts.
class TJPGFileFormatWriter : public TFileFormatWriter {
public:
    // Only this writer passes true for ListInFilter; the jpeg and jif writers below pass false.
    TJPGFileFormatWriter() : TJPGFileFormatWriter("jpg", true) {}
    std::string ClassName() const override { return "TJPGFileFormatWriter"; }
    void Write(platform::TStream& Stream, TPixelGraphic& Graphic) override;

protected:
    // Sets the extension and ListInFilter; the resolutions offered are 256 grays and true colour.
    TJPGFileFormatWriter(std::string extension, bool listInFilter);
};

class TJPEGFileFormatWriter : public TJPGFileFormatWriter {
public:
    TJPEGFileFormatWriter() : TJPGFileFormatWriter("jpeg", false) {}
    std::string ClassName() const override { return "TJPEGFileFormatWriter"; }
};

class TJIFFileFormatWriter : public TJPGFileFormatWriter {
public:
    TJIFFileFormatWriter() : TJPGFileFormatWriter("jif", false) {}
    std::string ClassName() const override { return "TJIFFileFormatWriter"; }
};

} // namespace pg
