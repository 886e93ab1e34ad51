/*
 * Hands checked pixel bytes to QImage without copying them again, by passing on ownership of the
 * vector they live in.
 */
#include "ui/kit/RgbaPicture.h"

#include "model/MakeRgbaImage.h"

#include <memory>
#include <vector>

namespace ferno {

QImage rgbaPicture(std::span<const std::uint8_t> pixels, int width, int height)
{
    std::optional<RgbaImage> image = makeRgbaImage(pixels, width, height);
    if (!image) return {};
    // The picture keeps the copy makeRgbaImage made: no second copy.
    auto owned = std::make_unique<std::vector<std::uint8_t>>(std::move(image->pixels));
    std::uint8_t* data = owned->data();
    QImage picture(
        data, width, height, qsizetype(width) * 4, QImage::Format_RGBA8888,
        [](void* bytes) { delete static_cast<std::vector<std::uint8_t>*>(bytes); }, owned.get());
    if (picture.isNull()) return {};
    // Until here the unique_ptr frees the bytes if QImage refuses them; from here the cleanup
    // function does, once the last picture sharing them goes.
    owned.release();
    return picture;
}

QImage rgbaPicture(const RgbaImage& image)
{
    return rgbaPicture(image.pixels, image.width, image.height);
}

} // namespace ferno
