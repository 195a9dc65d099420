/*
 * Converts between PNG data and RgbImage, whose pixels are rows of 3-byte RGB without padding, and
 * carries both to and from files. loadPng reads the whole file and hands it to decodePng, which
 * checks the size in the header before SDL_image decodes anything. savePng encodes completely in
 * memory before it touches the target, so a failed encoding leaves the old file alone. In the
 * browser build, encodePng collects SDL_image's output in a vector through the sink functions.
 */
#include "platform/system/image.hpp"

#include "platform/system/atomic_file.hpp"

#include <SDL.h>
#include <SDL_image.h>

#include <cstring>
#include <fstream>
#include <memory>

namespace vel {
namespace {

void setError(std::string* error, std::string text) {
    if (error) *error = std::move(text);
}

struct SurfaceDeleter {
    void operator()(SDL_Surface* surface) const { SDL_FreeSurface(surface); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// The sides are tested before the product, so only sides within kMaxImageSide are multiplied; two
// header values near 4294967295 would overflow 64 bits.
bool sizeWithinLimits(std::int64_t width, std::int64_t height) {
    return width > 0 && height > 0 && width <= kMaxImageSide && height <= kMaxImageSide &&
           width * height <= kMaxImagePixels;
}

#if defined(__EMSCRIPTEN__)
// An SDL_RWops that appends to (and seeks within) a growing byte vector.
struct VectorSink {
    // Not owned: the vector must outlive the SDL_RWops that writes to it.
    std::vector<std::uint8_t>* out;
    std::size_t pos = 0;
};

VectorSink& sinkOf(SDL_RWops* rw) { return *static_cast<VectorSink*>(rw->hidden.unknown.data1); }

Sint64 SDLCALL sinkSize(SDL_RWops* rw) { return static_cast<Sint64>(sinkOf(rw).out->size()); }

// The new position may lie past the end; the next sinkWrite then grows the vector, and the gap
// reads as zeros. Errors return -1, which is what SDL_SetError gives.
Sint64 SDLCALL sinkSeek(SDL_RWops* rw, Sint64 offset, int whence) {
    VectorSink& sink = sinkOf(rw);
    Sint64 base = 0;
    switch (whence) {
        case RW_SEEK_SET: base = 0; break;
        case RW_SEEK_CUR: base = static_cast<Sint64>(sink.pos); break;
        case RW_SEEK_END: base = static_cast<Sint64>(sink.out->size()); break;
        default: return SDL_SetError("bad seek origin");
    }
    if (base + offset < 0) return SDL_SetError("seek before the start");
    sink.pos = static_cast<std::size_t>(base + offset);
    return static_cast<Sint64>(sink.pos);
}

size_t SDLCALL sinkRead(SDL_RWops*, void*, size_t, size_t) { return 0; }

// Overwrites in place and grows only past the end: with 8 bytes held and the position at 4,
// writing 10 resizes to 14. The result counts items of `size` bytes, not bytes, as SDL expects.
size_t SDLCALL sinkWrite(SDL_RWops* rw, const void* data, size_t size, size_t count) {
    VectorSink& sink = sinkOf(rw);
    const std::size_t total = size * count;
    if (total == 0) return count;
    if (sink.pos + total > sink.out->size()) sink.out->resize(sink.pos + total);
    std::memcpy(sink.out->data() + sink.pos, data, total);
    sink.pos += total;
    return count;
}

// Frees only the SDL_RWops; the vector with the result stays with encodePng.
int SDLCALL sinkClose(SDL_RWops* rw) {
    SDL_FreeRW(rw);
    return 0;
}

#endif

// Width and height from a PNG header (signature + IHDR), read before any decoding.
std::optional<std::pair<std::int64_t, std::int64_t>> pngHeaderSize(std::span<const std::uint8_t> bytes) {
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The 24 bytes reach to the end of the height: 8 of signature, 4 of chunk length, 4 of chunk
    // type, 4 of width and 4 of height. That puts the type at 12, the width at 16 and the height
    // at 20.
    if (bytes.size() < 24 || std::memcmp(bytes.data(), kSignature, 8) != 0 ||
        std::memcmp(bytes.data() + 12, "IHDR", 4) != 0)
        return std::nullopt;
    // PNG numbers are big-endian: bytes 0, 0, 2, 128 give 640. Widening to 64 bits first keeps a
    // value with its top bit set positive.
    auto be32 = [&](std::size_t at) {
        return (std::int64_t{bytes[at]} << 24) | (std::int64_t{bytes[at + 1]} << 16) |
               (std::int64_t{bytes[at + 2]} << 8) | std::int64_t{bytes[at + 3]};
    };
    return std::pair{be32(16), be32(20)};
}

}  // namespace

// The limits come first, so the byte count is worked out only for accepted sizes. A 2x2 image
// needs exactly 12 bytes.
bool RgbImage::valid() const {
    return sizeWithinLimits(width, height) &&
           pixels.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
}

#if defined(__EMSCRIPTEN__)
// The browser's libraries have no zlib of their own: SDL_image's encoder (elsewhere
// png_encode.cpp's, on several threads).
std::vector<std::uint8_t> encodePng(const RgbImage& image, std::string* error) {
    // The surface below gets a bare pointer and a row length of width * 3, so the pixel count must
    // match before SDL reads through it.
    if (!image.valid()) {
        setError(error, "the image is empty or its size does not match its pixels (" + std::to_string(image.width) +
                            "x" + std::to_string(image.height) + ", " + std::to_string(image.pixels.size()) +
                            " bytes)");
        return {};
    }
    // SDL only reads from the pixels while saving; the cast does not lead to a write.
    SurfacePtr surface(SDL_CreateRGBSurfaceWithFormatFrom(const_cast<std::uint8_t*>(image.pixels.data()), image.width,
                                                          image.height, 24, image.width * 3, SDL_PIXELFORMAT_RGB24));
    if (!surface) {
        setError(error, std::string("cannot wrap the pixels: ") + SDL_GetError());
        return {};
    }
    std::vector<std::uint8_t> out;
    VectorSink sink{&out};
    SDL_RWops* rw = SDL_AllocRW();
    if (!rw) {
        setError(error, std::string("out of memory: ") + SDL_GetError());
        return {};
    }
    rw->type = SDL_RWOPS_UNKNOWN;
    rw->size = sinkSize;
    rw->seek = sinkSeek;
    rw->read = sinkRead;
    rw->write = sinkWrite;
    rw->close = sinkClose;
    rw->hidden.unknown.data1 = &sink;
    // The 1 hands `rw` to SDL_image, which closes it through sinkClose, so it must not be used or
    // freed afterwards.
    const int status = IMG_SavePNG_RW(surface.get(), rw, 1);
    if (status != 0 || out.empty()) {
        setError(error, std::string("PNG encoding failed: ") + SDL_GetError());
        return {};
    }
    return out;
}
#endif

std::optional<RgbImage> decodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    const auto size = pngHeaderSize(bytes);
    if (!size) {
        setError(error, "not a PNG file");
        return std::nullopt;
    }
    // A small file can declare a huge picture, so the declared size is checked before the decoder
    // allocates room for it.
    if (!sizeWithinLimits(size->first, size->second)) {
        setError(error, "PNG size " + std::to_string(size->first) + "x" + std::to_string(size->second) +
                            " is outside the accepted limits");
        return std::nullopt;
    }
    // Reads straight from `bytes` without a copy, so they must stay in place until the load below
    // is done.
    SDL_RWops* rw = SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size()));
    if (!rw) {
        setError(error, std::string("cannot read the bytes: ") + SDL_GetError());
        return std::nullopt;
    }
    SurfacePtr loaded(IMG_LoadTyped_RW(rw, 1, "PNG"));
    if (!loaded) {
        setError(error, std::string("damaged PNG: ") + SDL_GetError());
        return std::nullopt;
    }
    // A PNG may load as palette, grey or RGBA pixels; this brings them all to three bytes in R, G,
    // B order and drops alpha.
    SurfacePtr rgb(SDL_ConvertSurfaceFormat(loaded.get(), SDL_PIXELFORMAT_RGB24, 0));
    if (!rgb) {
        setError(error, std::string("cannot convert the PNG to RGB: ") + SDL_GetError());
        return std::nullopt;
    }
    RgbImage image;
    image.width = rgb->w;
    image.height = rgb->h;
    const std::size_t row = static_cast<std::size_t>(rgb->w) * 3;
    image.pixels.resize(row * static_cast<std::size_t>(rgb->h));
    if (SDL_MUSTLOCK(rgb.get())) SDL_LockSurface(rgb.get());
    const auto* source = static_cast<const std::uint8_t*>(rgb->pixels);
    // SDL may pad its rows: at width 5 a row holds 15 bytes but the pitch can be 16. Copying row
    // by row leaves the padding out, as RgbImage::valid requires.
    for (int y = 0; y < rgb->h; ++y)
        std::memcpy(image.pixels.data() + row * static_cast<std::size_t>(y),
                    source + static_cast<std::size_t>(rgb->pitch) * static_cast<std::size_t>(y), row);
    if (SDL_MUSTLOCK(rgb.get())) SDL_UnlockSurface(rgb.get());
    return image;
}

std::optional<RgbImage> loadPng(const std::filesystem::path& file, std::string* error) {
    // Bigger than any PNG of a picture within the limits is worth reading.
    constexpr std::uintmax_t kMaxFileBytes = std::uintmax_t{512} << 20;
    std::error_code code;
    const auto bytes = std::filesystem::file_size(file, code);
    if (code) {
        setError(error, "cannot read " + file.string() + ": " + code.message());
        return std::nullopt;
    }
    if (bytes > kMaxFileBytes) {
        setError(error, file.string() + " is too large for a picture");
        return std::nullopt;
    }
    std::ifstream in(file, std::ios::binary);
    std::vector<std::uint8_t> data(static_cast<std::size_t>(bytes));
    // A file that shrank since it was measured fails here. An empty one passes with no bytes and
    // is refused by decodePng as not a PNG.
    if (!in || !in.read(reinterpret_cast<char*>(data.data()), static_cast<std::streamsize>(data.size()))) {
        setError(error, "cannot read " + file.string());
        return std::nullopt;
    }
    std::string why;
    auto image = decodePng(data, &why);
    if (!image) setError(error, file.string() + ": " + why);
    return image;
}

bool savePng(const RgbImage& image, const std::filesystem::path& file, std::string* error) {
    std::string why;
    const auto bytes = encodePng(image, &why);
    // An empty vector is how encodePng reports failure, with the reason in `why`.
    if (bytes.empty()) {
        setError(error, why);
        return false;
    }
    if (!replaceFileAtomically(file, bytes, why)) {
        setError(error, why);
        return false;
    }
    return true;
}

}  // namespace vel
