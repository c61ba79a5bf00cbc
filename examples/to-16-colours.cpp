// Converts a picture to a 16-colour BMP: a palette of 16 colours chosen for the picture, and its
// pixels dithered into that palette.
//
// usage: to-16-colours PICTURE OUTPUT.bmp
#include <cstdio>
#include <exception>
#include <pgraphic/OptimizedPalette.h>
#include <pgraphic/PixelGraphic.h>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s PICTURE OUTPUT.bmp\n", argv[0]);
        return 2;
    }
    try {
        pg::TPixelGraphic picture;
        // No dialog: a picture the reader can only partly read is an error here.
        picture.SetReadWarningAction(pg::pgwaRaise);
        picture.LoadFromFile(argv[1]);

        pg::TPixelGraphic reduced;
        reduced.SetSize(picture.Width(), picture.Height(), pg::pf4Bit);
        pg::CreateOptimizedPalette(reduced, picture, 16, false);
        // Copy maps each colour to the palette, spreading the error to the neighbours (Dither is
        // on by default).
        reduced.Copy(picture);
        // The writer is chosen by the extension.
        reduced.SaveToFile(argv[2]);
    } catch (const std::exception& error) {
        std::fprintf(stderr, "%s\n", error.what());
        return 1;
    }
    return 0;
}
