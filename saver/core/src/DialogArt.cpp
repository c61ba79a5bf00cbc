// Decoding the dialog's artwork from the program's resources.
#include "saver/DialogArt.h"

#include "saver/Bitmap.h"
#include "saver/Resources.h"

namespace saver {

TMaskedPicture LoadDialogArt(int pictureId, int maskId) {
    TMaskedPicture art;
    art.Picture = DecodeBitmap(FindResource("BITMAP", pictureId));
    if (maskId != 0) art.Mask = DecodeBitmap(FindResource("BITMAP", maskId));
    return art;
}

} // namespace saver
