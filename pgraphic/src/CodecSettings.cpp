// The codec settings: the library-wide defaults and the ones set up for this thread.
#include "pgraphic/CodecSettings.h"

#include "pgraphic/FileFormat.h"
#include "pgraphic/JpegSettings.h"
#include "pgraphic/PixelGraphic.h"
#include "pgraphic/PngSettings.h"
#include "pgraphic/TiffSettings.h"
#include "src/ActiveCodecSettings.h"

namespace pg {
namespace {

// Points at the settings that the innermost live TActiveCodecSettings on this thread was given, or
// is null when there is none. Each thread has its own pointer, so settings set up on one thread
// never reach reads on another. The object pointed at belongs to the caller.
thread_local const TCodecSettings* tActive = nullptr;

} // namespace

// Reads every library-wide variable at the moment of the call, so a later change to one of them
// shows up in the next default load or save but not in a copy already taken.
TCodecSettings TCodecSettings::Defaults() {
    TCodecSettings s;
    s.GammaCorrection = pg::GammaCorrection;
    s.PxMBinary = PGPxMBinary;
    s.PNGCompressionLevel = PGPNGCompressionLevel;
    s.PNGUseFileBackground = PGPNGUseFileBackground;
    s.PNGWriteGamma = PGPNGWriteGamma;
    s.JPEGReadDCTMethod = PGJPEGReadDCTMethod;
    s.JPEGWriteDCTMethod = PGJPEGWriteDCTMethod;
    s.JPEGQuality = PGJPEGQuality;
    s.JPEGProgressive = PGJPEGProgressive;
    s.TIFFMultiImage = PGTIFFMultiImage;
    s.TIFFMaxImages = PGTIFFMaxImages;
    s.TIFFCompression = PGTIFFCompression;
    s.TIFFWriteCMYK = PGTIFFWriteCMYK;
    s.TIFFWhiteIsZero = PGTIFFWhiteIsZero;
    s.TIFFBigEndian = PGTIFFBigEndian;
    s.TIFFResolutionUnit = PGTIFFResolutionUnit;
    s.TIFFXResolution = PGTIFFXResolution;
    s.TIFFYResolution = PGTIFFYResolution;
    return s;
}

// Keeps the previous pointer so that nested scopes restore the outer settings. Only the address is
// kept, so `settings` must outlive this object.
TActiveCodecSettings::TActiveCodecSettings(const TCodecSettings& settings) : FOuter(tActive) {
    tActive = &settings;
}

// Restores the outer settings. Scopes must end in reverse order of creation, as automatic objects
// do.
TActiveCodecSettings::~TActiveCodecSettings() {
    tActive = FOuter;
}

TCodecSettings ActiveCodecSettings() {
    // Returns a copy, so a reader keeps its values even after the scope ends.
    return tActive ? *tActive : TCodecSettings::Defaults();
}

} // namespace pg
