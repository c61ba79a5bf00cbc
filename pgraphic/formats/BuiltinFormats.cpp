// Registration of every built-in reader and writer. The order here is the registration order;
// lookups see the lists sorted by extension.
#include "formats/BuiltinFormats.h"

#include "formats/Bmp.h"
#include "formats/Jpeg.h"
#include "formats/Pcx.h"
#include "formats/Png.h"
#include "formats/Pnm.h"
#include "formats/Tga.h"
#include "formats/Tiff.h"

namespace pg {

// Fills the caller's two lists with one default-constructed instance of each built-in reader and
// writer, handing ownership to the lists through unique_ptr. Entries are appended, so anything
// already in the lists stays in front of them, and a second call adds a duplicate of every format.
// A format known under several extensions, such as bmp and dib or tif and tiff, gets a separate
// object for each extension rather than one shared object. There are fourteen readers and twelve
// writers: rle and pcx can be read but have no writer here.
void RegisterBuiltinFormats(TReaderList& readers, TWriterList& writers) {
    readers.push_back(std::make_unique<TBMPFileFormatReader>());
    readers.push_back(std::make_unique<TDIBFileFormatReader>());
    readers.push_back(std::make_unique<TRLEFileFormatReader>());
    readers.push_back(std::make_unique<TJPGFileFormatReader>());
    readers.push_back(std::make_unique<TJPEGFileFormatReader>());
    readers.push_back(std::make_unique<TJIFFileFormatReader>());
    readers.push_back(std::make_unique<TPNGFileFormatReader>());
    readers.push_back(std::make_unique<TPCXFileFormatReader>());
    readers.push_back(std::make_unique<TPBMFileFormatReader>());
    readers.push_back(std::make_unique<TPGMFileFormatReader>());
    readers.push_back(std::make_unique<TPPMFileFormatReader>());
    readers.push_back(std::make_unique<TTGAFileFormatReader>());
    readers.push_back(std::make_unique<TTIFFileFormatReader>());
    readers.push_back(std::make_unique<TTIFFFileFormatReader>());

    writers.push_back(std::make_unique<TBMPFileFormatWriter>());
    writers.push_back(std::make_unique<TDIBFileFormatWriter>());
    writers.push_back(std::make_unique<TJPGFileFormatWriter>());
    writers.push_back(std::make_unique<TJPEGFileFormatWriter>());
    writers.push_back(std::make_unique<TJIFFileFormatWriter>());
    writers.push_back(std::make_unique<TPNGFileFormatWriter>());
    writers.push_back(std::make_unique<TPBMFileFormatWriter>());
    writers.push_back(std::make_unique<TPGMFileFormatWriter>());
    writers.push_back(std::make_unique<TPPMFileFormatWriter>());
    writers.push_back(std::make_unique<TTGAFileFormatWriter>());
    writers.push_back(std::make_unique<TTIFFileFormatWriter>());
    writers.push_back(std::make_unique<TTIFFFileFormatWriter>());
}

} // namespace pg
