#include "platform/system/stored_files.hpp"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#endif

namespace vel {

#ifdef __EMSCRIPTEN__

// The page's runtime (web/runtime.js) copies the file system to IndexedDB, one copy at a time.
void keepStoredFiles() {
    EM_ASM({
        if (Module.keepStoredFiles) Module.keepStoredFiles();
    });
}

#else

void keepStoredFiles() {}

#endif

}  // namespace vel
