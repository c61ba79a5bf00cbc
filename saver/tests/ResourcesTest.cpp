// The embedded artwork and music: sizes, frame layout, colour depths, mask convention, WAVE header.
#include "saver/Resources.h"

#include "platform/WaveFile.h"
#include "saver/Bitmap.h"
#include "saver/DialogArt.h"
#include "saver/Sprites.h"

#include <cstring>
#include <gtest/gtest.h>
#include <set>

namespace saver {
namespace {

TEST(Resources, SpriteSheetsHaveTheFrameLayoutAndDepthOfTheirKind) {
    // The expected bit depths per kind: kind 1 is 24-bit, the others are 8-bit.
    const int depth[SpriteKinds] = {8, 24, 8, 8};
    const auto sheets = LoadSpriteSheets();
    for (int k = 0; k < SpriteKinds; ++k) {
        const auto kk = std::size_t(k);
        // The sheet of kind k is the bitmap resource with id SpriteSheetId + k. It holds all of
        // the kind's frames side by side.
        const TBitmapInfo info = ReadBitmapInfo(FindResource("BITMAP", SpriteSheetId + k));
        EXPECT_EQ(info.Width, FrameWidth[kk] * FrameCount[kk]) << "kind " << k;
        EXPECT_EQ(info.Height, FrameHeight[kk]) << "kind " << k;
        EXPECT_EQ(info.BitsPerPixel, depth[k]) << "kind " << k;
        const auto& sprite = sheets[kk].Sprite;
        const auto& mask = sheets[kk].Mask;
        ASSERT_EQ(mask.Width(), sprite.Width());
        ASSERT_EQ(mask.Height(), sprite.Height());
        for (int f = 0; f < FrameCount[kk]; ++f) {
            std::size_t opaque = 0;
            for (int y = 0; y < mask.Height(); ++y)
                for (int x = f * FrameWidth[kk]; x < (f + 1) * FrameWidth[kk]; ++x) {
                    const std::uint32_t m = mask.Pixel(x, y);
                    // White in the mask marks the see-through pixels, and there the sheet must be
                    // black. ANDing the mask and then ORing the sheet then leaves the background
                    // unchanged. Black marks the opaque pixels.
                    ASSERT_TRUE(m == 0xFF000000u || m == 0xFFFFFFFFu) << "mask is pure black and white";
                    if (m == 0xFFFFFFFFu)
                        ASSERT_EQ(sprite.Pixel(x, y), 0xFF000000u) << "sheet is black under a white mask";
                    else
                        ++opaque;
                }
            // Each frame must be more than a fifth opaque. A 60 x 70 frame, for example, needs
            // more than 840 opaque pixels.
            EXPECT_GT(opaque, std::size_t(FrameWidth[kk] * FrameHeight[kk] / 5))
                << "kind " << k << " frame " << f;
        }
    }
}

TEST(Resources, SoundClipIsTheMonoEightBitWave) {
    const auto wave = FindResource("SOUND", 101);
    ASSERT_EQ(wave.size(), 107192u);
    EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
    // The RIFF size field is little-endian and counts the file minus its first 8 bytes, the tag
    // and the field itself.
    EXPECT_EQ(wave[4] | wave[5] << 8 | wave[6] << 16 | wave[7] << 24, 107192 - 8);
    const auto clip = platform::ParseWave(wave);
    ASSERT_TRUE(clip);
    EXPECT_EQ(clip->Format.Channels, 1);
    EXPECT_EQ(clip->Format.SamplesPerSecond, 11025u);
    EXPECT_EQ(clip->Format.BitsPerSample, 8);
    // Of the 107192 bytes, 107147 are samples and 45 are not.
    EXPECT_EQ(clip->Samples.size(), 107147u);
    // The loop joins without a click: both ends sit at the silent level.
    EXPECT_NEAR(clip->Samples.front(), 128, 2);
    EXPECT_NEAR(clip->Samples.back(), 128, 2);
    // A resource that does not exist comes back empty, not as an error.
    EXPECT_TRUE(FindResource("SOUND", 102).empty());
}

TEST(Bitmap, DamagedFilesAreRefused) {
    // The resource is copied into a vector so that single bytes can be damaged.
    auto file = std::vector<std::uint8_t>(FindResource("BITMAP", SpriteSheetId).begin(),
                                          FindResource("BITMAP", SpriteSheetId).end());
    EXPECT_NO_THROW(DecodeBitmap(file));
    struct Case {
        const char* Name;
        std::size_t Offset;
        std::uint8_t Value;
    };
    // The offsets follow the BMP layout. Byte 0 is the signature. Byte 13 is the top byte of the
    // pixel-data offset, so 0x70 puts it at least 0x70000000 in. Byte 21 is the top byte of the
    // width. Byte 28 is the bits per pixel. Byte 30 is the compression.
    for (const Case& c : {Case{"signature", 0, 'X'}, Case{"width huge", 21, 0x7F}, Case{"compression", 30, 1},
                          Case{"depth 4", 28, 4}, Case{"pixel offset past end", 13, 0x70}}) {
        auto damaged = file;
        damaged[c.Offset] = c.Value;
        EXPECT_THROW(DecodeBitmap(damaged), EBitmapError) << c.Name;
    }
    // Losing only the last byte is enough to be refused as truncated.
    file.resize(file.size() - 1);
    EXPECT_THROW(DecodeBitmap(file), EBitmapError) << "truncated";
    // The bare signature with no header after it is refused too.
    EXPECT_THROW(DecodeBitmap(std::vector<std::uint8_t>{'B', 'M'}), EBitmapError);
}

TEST(Resources, DialogArtHasItsSizesAndTheDropperPointsWithItsTip) {
    const TMaskedPicture decor = LoadDialogArt(DecorPictureId);
    EXPECT_EQ(decor.Picture.Width(), 65);
    EXPECT_EQ(decor.Picture.Height(), 269);
    for (const auto& [id, maskId] :
         {std::pair{DialogIconId, DialogIconMaskId}, {DropperCursorId, DropperCursorMaskId}}) {
        const TMaskedPicture art = LoadDialogArt(id, maskId);
        ASSERT_EQ(art.Picture.Width(), 32) << id;
        ASSERT_EQ(art.Picture.Height(), 32) << id;
        ASSERT_EQ(art.Mask.Width(), 32) << id;
        std::size_t opaque = 0;
        for (int y = 0; y < 32; ++y)
            for (int x = 0; x < 32; ++x) {
                const std::uint32_t m = art.Mask.Pixel(x, y);
                ASSERT_TRUE(m == 0xFF000000u || m == 0xFFFFFFFFu) << id;
                opaque += m == 0xFF000000u;
            }
        EXPECT_GT(opaque, 100u) << id;
        // Not every mask pixel is opaque, so some of the surround shows through.
        EXPECT_LT(opaque, 32u * 32u) << id << " has a transparent surround";
    }
    const TMaskedPicture dropper = LoadDialogArt(DropperCursorId, DropperCursorMaskId);
    // The hot spot lands on an opaque pixel, and two pixels to its left is see-through.
    EXPECT_EQ(dropper.Mask.Pixel(DropperHotSpotX, DropperHotSpotY), 0xFF000000u) << "the tip is the hot spot";
    EXPECT_EQ(dropper.Mask.Pixel(DropperHotSpotX - 2, DropperHotSpotY), 0xFFFFFFFFu)
        << "nothing beyond the tip";
    std::set<std::uint32_t> colours(dropper.Picture.Pixels().begin(), dropper.Picture.Pixels().end());
    // The pointer's picture uses at most 16 distinct pixel values.
    EXPECT_LE(colours.size(), 16u) << "a 16-colour pointer";
}

} // namespace
} // namespace saver
