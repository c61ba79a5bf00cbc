// Registration of every built-in reader and writer. The order here is the registration order;
// lookups see the lists sorted by extension.
#include "formats/BuiltinFormats.h"

#include "formats/Bmp.h"
#include "formats/Jpeg.h"
#include "formats/Png.h"

namespace pg {

void RegisterBuiltinFormats(TReaderList& readers, TWriterList& writers) {
    readers.push_back(std::make_unique<TBMPFileFormatReader>());
    readers.push_back(std::make_unique<TDIBFileFormatReader>());
    readers.push_back(std::make_unique<TRLEFileFormatReader>());
    readers.push_back(std::make_unique<TJPGFileFormatReader>());
    readers.push_back(std::make_unique<TJPEGFileFormatReader>());
    readers.push_back(std::make_unique<TJIFFileFormatReader>());
    readers.push_back(std::make_unique<TPNGFileFormatReader>());

    writers.push_back(std::make_unique<TBMPFileFormatWriter>());
    writers.push_back(std::make_unique<TDIBFileFormatWriter>());
    writers.push_back(std::make_unique<TJPGFileFormatWriter>());
    writers.push_back(std::make_unique<TJPEGFileFormatWriter>());
    writers.push_back(std::make_unique<TJIFFileFormatWriter>());
    writers.push_back(std::make_unique<TPNGFileFormatWriter>());
}

} // namespace pg
