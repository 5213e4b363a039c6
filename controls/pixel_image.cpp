/*
 * Builds pictures of a size, clamping negative sizes to empty, and checks that a buffer matches
 * its size.
 */
#include "controls/pixel_image.h"

PixelImage::PixelImage(int w, int h, std::uint32_t fill)
    : width(w > 0 ? w : 0), height(h > 0 ? h : 0),
      pixels(static_cast<std::size_t>(width) * height, fill)
{
}

bool PixelImage::IsValid() const
{
    return width > 0 && height > 0 && pixels.size() == static_cast<std::size_t>(width) * height;
}
