// Prints what each picture file holds without reading its pixels: format, size and colours.
//
// usage: picture-info PICTURE...
#include <cstdio>
#include <pgraphic/FileFormat.h>

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s PICTURE...\n", argv[0]);
        return 2;
    }
    int status = 0;
    for (int i = 1; i < argc; ++i) {
        pg::TPGImageInfo info;
        if (!pg::GetImageInfo(argv[i], 0, info)) {
            std::fprintf(stderr, "%s: not a picture this library reads\n", argv[i]);
            status = 1;
            continue;
        }
        std::printf("%s: %s, %d x %d, %s, %d bits per pixel", argv[i], info.Description.c_str(), info.Width,
                    info.Height, info.Colors.c_str(), info.BitsPerPixel);
        if (info.ImageCount != 1) std::printf(", %d images", info.ImageCount);
        std::printf("\n");
    }
    return status;
}
