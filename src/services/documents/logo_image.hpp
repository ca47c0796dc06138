// Reading the company logo for the document header: the file's content
// decides its format (PNG, JPEG, GIF, BMP or TIFF; nothing else is handed to
// the decoder), at most 8 MiB of it, and the pixels are flattened onto white.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "services/documents/pdf_writer.hpp"

namespace qv::documents {

// The largest logo file read, in bytes (8 MiB).
inline constexpr std::uintmax_t kMaxLogoBytes = 8'388'608;

// The logo at `path` as RGB on white, or none: a size that cannot be read or
// is above kMaxLogoBytes, an unreadable file, an unrecognised format, a file
// that does not decode and an image of zero width or height all give none.
std::optional<RgbImage> read_logo_image(const std::string& path);

// The same from bytes already read (no size limit here).
std::optional<RgbImage> decode_logo_bytes(std::span<const std::uint8_t> bytes);

// Where a logo of `width_px` × `height_px` goes under a header starting at
// `y`: scaled to fit 45 × 20 mm keeping its proportions, right edge on 190 mm,
// top 4 mm above `y`. dpi = max(w × 25.4 / 45, h × 25.4 / 20).
struct LogoPlacement {
    float dpi = 0;
    float x_mm = 0;       // left edge
    float y_mm = 0;       // bottom edge
    float width_mm = 0;
    float height_mm = 0;
};
LogoPlacement place_logo(std::uint32_t width_px, std::uint32_t height_px, float y);

// The image at most `max_dpi` when printed `width_mm` wide: kept as it is
// when it already is, else shrunk keeping its proportions, each new pixel
// the mean of the pixels it covers (so a 4,000-pixel photo printed 45 mm
// wide is embedded as about 530 pixels, not 4,000).
RgbImage shrink_for_print(const RgbImage& image, float width_mm, float max_dpi);

// One 8-bit channel of a pixel with alpha `a` over white:
// (c × a + (255 − a) × 255) / 255, integer division.
constexpr std::uint8_t over_white(std::uint8_t c, std::uint8_t a) {
    return static_cast<std::uint8_t>((static_cast<unsigned>(c) * a + (255u - a) * 255u) / 255u);
}

}  // namespace qv::documents
