/*
 * Passes a photo's path to the page's Module.offerPhoto hook if the page defines one; outside
 * Emscripten builds it does nothing.
 */
#include "platform/storage/photo_offer.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace vel {

#ifdef __EMSCRIPTEN__

void offerPhoto(const std::filesystem::path& file) {
    const std::string path = file.string();
    EM_ASM({
        if (Module.offerPhoto) Module.offerPhoto(UTF8ToString($0));
    }, path.c_str());
}

#else

void offerPhoto(const std::filesystem::path&) {}

#endif

}  // namespace vel
