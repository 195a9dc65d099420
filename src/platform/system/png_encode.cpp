// PNG encoding: RGB rows with the "sub" filter, deflated in bands of rows on several threads
// (each band flushed to a byte boundary, so the bands join into one zlib stream), as pigz does.

#if !defined(__EMSCRIPTEN__)  // the browser's build encodes with SDL_image (image.cpp)

#include "platform/system/image.hpp"
#include "platform/system/threads.hpp"

#include <zlib.h>

#include <algorithm>
#include <cstring>

namespace vel {
namespace {

constexpr int kLevel = Z_BEST_SPEED;
constexpr int kRowsPerBand = 64;

// Big-endian, as PNG and the zlib trailer need: 0x01020304 is appended as 01 02 03 04.
void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    for (int shift = 24; shift >= 0; shift -= 8) out.push_back(static_cast<std::uint8_t>(v >> shift));
}

void chunk(std::vector<std::uint8_t>& out, const char type[4], const std::uint8_t* data, std::size_t size) {
    // The length counts the data alone, while the CRC below covers type and data; start marks
    // where the type begins. IEND thus has length 0 and a CRC over its four letters.
    put32(out, static_cast<std::uint32_t>(size));
    const std::size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    put32(out, static_cast<std::uint32_t>(crc32(0, out.data() + start, static_cast<uInt>(out.size() - start))));
}

struct Band {
    std::vector<std::uint8_t> deflated;
    // 1 is the Adler-32 of no bytes, the value a checksum starts from.
    uLong adler = 1;
    uLong rawBytes = 0;
    bool ok = false;
};

// Filters rows [y0, y1) and deflates them; the last band ends the stream.
void encodeBand(const RgbImage& image, int y0, int y1, bool last, Band& band) {
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    // Each row gets one extra byte for its filter type: 100 pixels take 301 bytes.
    std::vector<std::uint8_t> raw((stride + 1) * static_cast<std::size_t>(y1 - y0));
    std::uint8_t* out = raw.data();
    for (int y = y0; y < y1; ++y) {
        const std::uint8_t* row = image.pixels.data() + stride * static_cast<std::size_t>(y);
        *out++ = 1;  // sub: each byte less the one a pixel to its left
        // The first pixel has no left neighbour and is stored as it is. Differences wrap modulo
        // 256, so 10 after 20 is stored as 246. Sub looks only at its own row, which lets bands be
        // filtered independently.
        std::memcpy(out, row, 3);
        for (std::size_t i = 3; i < stride; ++i) out[i] = static_cast<std::uint8_t>(row[i] - row[i - 3]);
        out += stride;
    }
    band.rawBytes = static_cast<uLong>(raw.size());
    band.adler = adler32(1, raw.data(), static_cast<uInt>(raw.size()));
    z_stream z{};
    // Negative window bits give raw deflate without a zlib header or trailer; encodePng writes a
    // single pair around the joined bands.
    if (deflateInit2(&z, kLevel, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY) != Z_OK) return;
    band.deflated.resize(deflateBound(&z, static_cast<uLong>(raw.size())) + 16);
    z.next_in = raw.data();
    z.avail_in = static_cast<uInt>(raw.size());
    z.next_out = band.deflated.data();
    z.avail_out = static_cast<uInt>(band.deflated.size());
    // Z_SYNC_FLUSH ends on a byte boundary without marking a final block, so another band can
    // follow; Z_FINISH sets the final mark.
    const int status = deflate(&z, last ? Z_FINISH : Z_SYNC_FLUSH);
    band.ok = last ? status == Z_STREAM_END : status == Z_OK && z.avail_in == 0;
    band.deflated.resize(band.deflated.size() - z.avail_out);
    band.deflated.shrink_to_fit();
    deflateEnd(&z);
}

}  // namespace

std::vector<std::uint8_t> encodePng(const RgbImage& image, std::string* error) {
    auto fail = [&](std::string why) {
        if (error) *error = std::move(why);
        return std::vector<std::uint8_t>{};
    };
    if (!image.valid())
        return fail("the image is empty or its size does not match its pixels (" + std::to_string(image.width) + "x" +
                    std::to_string(image.height) + ", " + std::to_string(image.pixels.size()) + " bytes)");
    // Rounds up: 200 rows make (200 + 63) / 64 = 4 bands, the last holding rows 192 to 199.
    const int bands = (image.height + kRowsPerBand - 1) / kRowsPerBand;
    std::vector<Band> encoded(static_cast<std::size_t>(bands));
    // Each job writes only its own element of a vector sized beforehand, so no lock is needed.
    parallelFor(bands, [&](int b) {
        encodeBand(image, b * kRowsPerBand, std::min(image.height, (b + 1) * kRowsPerBand), b == bands - 1,
                   encoded[static_cast<std::size_t>(b)]);
    });
    std::vector<std::uint8_t> stream{0x78, 0x01};  // deflate, 32 KiB window, fastest
    uLong adler = 1;
    for (const Band& band : encoded) {
        if (!band.ok) return fail("PNG encoding failed: the compressor stopped");
        stream.insert(stream.end(), band.deflated.begin(), band.deflated.end());
        // Combining needs row order and each band's uncompressed length; the result equals one
        // Adler-32 over all filtered rows.
        adler = adler32_combine(adler, band.adler, static_cast<z_off_t>(band.rawBytes));
    }
    put32(stream, static_cast<std::uint32_t>(adler));

    std::vector<std::uint8_t> out{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(image.width));
    put32(header, static_cast<std::uint32_t>(image.height));
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, adaptive filters, no interlace
    chunk(out, "IHDR", header.data(), header.size());
    chunk(out, "IDAT", stream.data(), stream.size());
    chunk(out, "IEND", nullptr, 0);
    return out;
}

}  // namespace vel

#endif
