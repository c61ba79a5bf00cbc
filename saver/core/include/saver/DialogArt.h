// The configuration dialog's own artwork kept as resources: the decorative picture, the icon and the
// eyedropper pointer of the colour swatches, each picture with its mask.
#pragma once

#include "saver/FrameBuffer.h"

namespace saver {

inline constexpr int DecorPictureId = 300;
inline constexpr int DialogIconId = 301;
inline constexpr int DialogIconMaskId = 311;
inline constexpr int DropperCursorId = 302;
inline constexpr int DropperCursorMaskId = 312;
inline constexpr int DropperHotSpotX = 5;
inline constexpr int DropperHotSpotY = 16;

// A picture and its mask (white where the picture is transparent); the mask is empty for pictures
// that are opaque throughout.
struct TMaskedPicture {
    TFrameBuffer Picture;
    TFrameBuffer Mask;
};

// Decodes the resources; raises EBitmapError when one is missing or damaged.
TMaskedPicture LoadDialogArt(int pictureId, int maskId = 0);

} // namespace saver
