/*
 * Turns a logo file into RGB pixels on white and works out its size and place on the page. Reading
 * goes from a size check through the file's signature to a gdk-pixbuf loader for just that format,
 * and a failure at any of these steps gives no image instead of an error. Placement and shrinking
 * are separate arithmetic without shared state: the caller places the logo by its original pixel
 * size, then shrinks it to the width that gave.
 */
#include "services/documents/logo_image.hpp"

#include <gdk-pixbuf/gdk-pixbuf.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <vector>

namespace qv::documents {

namespace {

// The gdk-pixbuf loader of the five logo formats, from the file's first bytes.
const char* logo_loader_type(std::span<const std::uint8_t> b) {
    auto starts = [&](std::initializer_list<std::uint8_t> sig) {
        // The length check keeps the indexing below inside the data; a file shorter than a
        // signature just does not match it.
        if (b.size() < sig.size()) return false;
        std::size_t i = 0;
        for (auto c : sig) {
            if (b[i++] != c) return false;
        }
        return true;
    };
    if (starts({0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A})) return "png";
    if (starts({0xFF, 0xD8, 0xFF})) return "jpeg";
    if (starts({'G', 'I', 'F', '8'})) return "gif";
    if (starts({'B', 'M'})) return "bmp";
    if (starts({'I', 'I', 0x2A, 0x00}) || starts({'M', 'M', 0x00, 0x2A})) return "tiff";
    return nullptr;
}

}  // namespace

std::optional<RgbImage> decode_logo_bytes(std::span<const std::uint8_t> bytes) {
    const char* type = logo_loader_type(bytes);
    if (!type) return std::nullopt;
    GError* error = nullptr;
    // Naming the type keeps gdk-pixbuf from detecting the format itself, so only the formats
    // listed above reach a decoder. It fails when the installed library has no loader for that
    // type.
    GdkPixbufLoader* loader = gdk_pixbuf_loader_new_with_type(type, &error);
    if (!loader) {
        if (error) g_error_free(error);
        return std::nullopt;
    }
    bool ok = gdk_pixbuf_loader_write(loader, bytes.data(), bytes.size(), &error) != FALSE;
    // The error must be freed and null again before the next call, since GLib expects to be handed
    // an empty error pointer.
    if (error) { g_error_free(error); error = nullptr; }
    // Close stands before `&& ok` so that it runs even after a failed write: a loader has to be
    // closed before its last reference goes. It also reports files that end too early.
    ok = (gdk_pixbuf_loader_close(loader, &error) != FALSE) && ok;
    if (error) g_error_free(error);
    // The pixbuf belongs to the loader, so it is not released here and is valid only until the
    // unref below.
    GdkPixbuf* pixbuf = ok ? gdk_pixbuf_loader_get_pixbuf(loader) : nullptr;
    std::optional<RgbImage> out;
    if (pixbuf && gdk_pixbuf_get_colorspace(pixbuf) == GDK_COLORSPACE_RGB &&
        gdk_pixbuf_get_bits_per_sample(pixbuf) == 8) {
        const int w = gdk_pixbuf_get_width(pixbuf);
        const int h = gdk_pixbuf_get_height(pixbuf);
        const int channels = gdk_pixbuf_get_n_channels(pixbuf);
        const bool alpha = gdk_pixbuf_get_has_alpha(pixbuf) != FALSE;
        // Rows may be padded at the end, so each row is found by the stride and not by width ×
        // channels.
        const int stride = gdk_pixbuf_get_rowstride(pixbuf);
        const guchar* src = gdk_pixbuf_read_pixels(pixbuf);
        if (w > 0 && h > 0 && src && channels >= (alpha ? 4 : 3)) {
            RgbImage img;
            img.width = static_cast<std::uint32_t>(w);
            img.height = static_cast<std::uint32_t>(h);
            img.pixels.resize(static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 3);
            std::size_t k = 0;
            for (int y = 0; y < h; ++y) {
                const guchar* row = src + static_cast<std::ptrdiff_t>(y) * stride;
                for (int x = 0; x < w; ++x) {
                    const guchar* p = row + static_cast<std::ptrdiff_t>(x) * channels;
                    // An image without alpha counts as opaque, which leaves its colours unchanged.
                    // With alpha 128, black becomes 127 × 255 / 255 = 127, a mid grey.
                    const std::uint8_t a = alpha ? p[3] : 255;
                    img.pixels[k++] = over_white(p[0], a);
                    img.pixels[k++] = over_white(p[1], a);
                    img.pixels[k++] = over_white(p[2], a);
                }
            }
            out = std::move(img);
        }
    }
    // Only after the pixels are copied into `out`, as this frees the pixbuf they were read from.
    g_object_unref(loader);
    return out;
}

// Each side gives the dpi at which it just fits its limit, and the larger one wins because more
// dpi prints smaller. For 600 × 600 px these are about 339 and 762, so the logo is 20 × 20 mm;
// with y = 270 its left edge is at 170 mm and its bottom at 254. Both sizes must be above zero,
// which decode_logo_bytes ensures for its images.
LogoPlacement place_logo(std::uint32_t width_px, std::uint32_t height_px, float y) {
    const double w = width_px;
    const double h = height_px;
    double by_width = w * 25.4 / 45.0;
    const double by_height = h * 25.4 / 20.0;
    if (std::isnan(by_width)) by_width = by_height;
    const double dpi = std::max(by_width, by_height);
    LogoPlacement p;
    p.dpi = static_cast<float>(dpi);
    p.width_mm = static_cast<float>(w * 25.4 / dpi);
    p.height_mm = static_cast<float>(h * 25.4 / dpi);
    p.x_mm = 190.0f - p.width_mm;
    p.y_mm = y - p.height_mm + 4.0f;
    return p;
}

std::optional<RgbImage> read_logo_image(const std::string& path) {
    std::error_code ec;
    // Asked for before anything is allocated, so an oversized file is turned down without being
    // read.
    const auto size = std::filesystem::file_size(path, ec);
    if (ec || size > kMaxLogoBytes) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Fewer bytes than the size promised, as when the file is cut short in between, give no logo.
    // An empty file passes here and is dropped for want of a signature.
    if (static_cast<std::uintmax_t>(in.gcount()) != size) return std::nullopt;
    return decode_logo_bytes(bytes);
}

RgbImage shrink_for_print(const RgbImage& image, float width_mm, float max_dpi) {
    if (image.width == 0 || image.height == 0 || width_mm <= 0 || max_dpi <= 0) return image;
    // The pixels needed across, rounded up: 45 mm at 300 dpi is 531.5, so 532. An image that has
    // no more than that is returned as it is, never enlarged.
    const double wanted = std::ceil(static_cast<double>(width_mm) / 25.4 * max_dpi);
    if (wanted >= image.width) return image;
    const auto w = static_cast<std::uint32_t>(std::max(1.0, wanted));
    // Follows from the rounded width to keep the proportions: 4000 × 3000 px becomes 532 × 399.
    // The minimum of 1 keeps a very flat image from losing its only row.
    const auto h = static_cast<std::uint32_t>(
        std::max(1.0, std::round(static_cast<double>(image.height) * w / image.width)));
    RgbImage out;
    out.width = w;
    out.height = h;
    out.pixels.resize(std::size_t{w} * h * 3);
    for (std::uint32_t y = 0; y < h; ++y) {
        // Neighbouring boxes share their bounds, so each source pixel is counted exactly once:
        // going from 4000 to 532 columns, the first box covers 0 to 6 and the second 7 to 14. The
        // products are 64-bit because position × size can exceed 32 bits.
        const std::uint32_t y0 = static_cast<std::uint32_t>(std::uint64_t{y} * image.height / h);
        const std::uint32_t y1 = std::max(y0 + 1, static_cast<std::uint32_t>(std::uint64_t{y + 1} * image.height / h));
        for (std::uint32_t x = 0; x < w; ++x) {
            const std::uint32_t x0 = static_cast<std::uint32_t>(std::uint64_t{x} * image.width / w);
            const std::uint32_t x1 = std::max(x0 + 1, static_cast<std::uint32_t>(std::uint64_t{x + 1} * image.width / w));
            std::uint64_t sum[3] = {0, 0, 0};
            for (std::uint32_t sy = y0; sy < y1; ++sy)
                for (std::uint32_t sx = x0; sx < x1; ++sx)
                    for (int c = 0; c < 3; ++c) sum[c] += image.pixels[(std::size_t{sy} * image.width + sx) * 3 + c];
            // At least 1, since both box sides are kept to one pixel or more; adding n / 2 below
            // rounds the mean to the nearest value instead of down.
            const std::uint64_t n = std::uint64_t{y1 - y0} * (x1 - x0);
            for (int c = 0; c < 3; ++c)
                out.pixels[(std::size_t{y} * w + x) * 3 + c] = static_cast<std::uint8_t>((sum[c] + n / 2) / n);
        }
    }
    return out;
}

}  // namespace qv::documents
