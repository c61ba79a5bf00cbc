// The exception family of the image library: a class per failure the API names, and a class per
// kind of failure a caller can act on (a cut file, a corrupt one, an unsupported variant, an image
// too large, a failing stream). A reader's or writer's exception is both: the format's class and
// its kind, and it carries the format it is about.
#pragma once

#include "pgraphic/Export.h"

#include <stdexcept>
#include <string>

namespace pg {

// What a caller can do about a failure depends on its kind.
enum class TPGFailureKind {
    Other,           // a misuse of the API, or a failure of no kind below
    FileCut,         // the data ends before its format says it does: a truncated file or stream
    FileCorrupt,     // the data contradicts its format
    FileUnsupported, // a well-formed variant of the format that the library does not read or write
    TooLarge,        // the image is larger than the library holds
    IOError,         // the stream failed for another reason than its end
};

// The classes below derive from it virtually, so that one exception can be of a format's class
// and of a kind at once and still be one EPixelGraphic.
class PGRAPHIC_EXPORT EPixelGraphic : public std::runtime_error {
public:
    explicit EPixelGraphic(const std::string& Message, const std::string& Format = {})
        : std::runtime_error(Message), FFormat(Format) {}

    // The format the failure is about as its messages name it ("BMP", "TIFF"); empty when none.
    const std::string& Format() const noexcept { return FFormat; }
    virtual TPGFailureKind Kind() const noexcept { return TPGFailureKind::Other; }

private:
    std::string FFormat;
};

#define PG_DECLARE_EXCEPTION(Name)                                                                           \
    class PGRAPHIC_EXPORT Name : public virtual EPixelGraphic {                                              \
    public:                                                                                                  \
        explicit Name(const std::string& Message, const std::string& Format = {})                            \
            : EPixelGraphic(Message, Format) {}                                                              \
    }

PG_DECLARE_EXCEPTION(EPGXYIndexOutOfRange);
PG_DECLARE_EXCEPTION(EPGNoPalette);
PG_DECLARE_EXCEPTION(EPGInvalidPaletteIndex);
PG_DECLARE_EXCEPTION(EPGEmpty);
PG_DECLARE_EXCEPTION(EPGCanWriteResolutionsEmpty);
PG_DECLARE_EXCEPTION(EPGCannotWriteColorRes);
PG_DECLARE_EXCEPTION(EPGFileFormatWritersEmpty);
PG_DECLARE_EXCEPTION(EPGUnknownExtension);
PG_DECLARE_EXCEPTION(EPGUnknownFileFormat);
PG_DECLARE_EXCEPTION(EPGUnknownClipboardFormat);
PG_DECLARE_EXCEPTION(EPGBMPFileFormatReader);
PG_DECLARE_EXCEPTION(EPGJPGFileFormatReaderWriter);
PG_DECLARE_EXCEPTION(EPGPNGFileFormatReaderWriter);
PG_DECLARE_EXCEPTION(EPGPCXFileFormatReader);
PG_DECLARE_EXCEPTION(EPGPxMFileFormatReader);
PG_DECLARE_EXCEPTION(EPGPxMFileFormatWriter);
PG_DECLARE_EXCEPTION(EPGTGAFileFormatReader);
PG_DECLARE_EXCEPTION(EPGTGAFileFormatWriter);
PG_DECLARE_EXCEPTION(EPGTIFFileFormatReader);
PG_DECLARE_EXCEPTION(EPGTIFFileFormatWriter);
PG_DECLARE_EXCEPTION(EPGInvalidBitCountNum);
PG_DECLARE_EXCEPTION(EPGInvalidSize);

#undef PG_DECLARE_EXCEPTION

#define PG_DECLARE_FAILURE_KIND(Name, Value)                                                                 \
    class PGRAPHIC_EXPORT Name : public virtual EPixelGraphic {                                              \
    public:                                                                                                  \
        explicit Name(const std::string& Message, const std::string& Format = {})                            \
            : EPixelGraphic(Message, Format) {}                                                              \
        TPGFailureKind Kind() const noexcept override { return TPGFailureKind::Value; }                      \
    }

PG_DECLARE_FAILURE_KIND(EPGFileCut, FileCut);
PG_DECLARE_FAILURE_KIND(EPGFileCorrupt, FileCorrupt);
PG_DECLARE_FAILURE_KIND(EPGFileUnsupported, FileUnsupported);
PG_DECLARE_FAILURE_KIND(EPGTooLarge, TooLarge);
PG_DECLARE_FAILURE_KIND(EPGIOError, IOError);

#undef PG_DECLARE_FAILURE_KIND

// The exception readers and writers raise: of the class TClass (EPGTGAFileFormatReader, or
// another class of the family) and of the kind TKind (EPGFileCut ...), so that it is caught by
// either.
template <class TClass, class TKind>
class PGRAPHIC_EXPORT EPGFileFailure final : public TClass, public TKind {
public:
    EPGFileFailure(const std::string& Message, const std::string& Format)
        : EPixelGraphic(Message, Format), TClass(Message, Format), TKind(Message, Format) {}
};

} // namespace pg
