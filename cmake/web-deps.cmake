# The browser build's libraries: built once by tools/build-web-deps.sh from Debian's source
# packages into a cache folder (or taken from VELVETINA_WEB_DEPS), then found there like the
# desktop's.

set(VELVETINA_WEB_DEPS "" CACHE PATH "Folder of the browser build's libraries (empty: build or reuse the cached ones)")
if(NOT VELVETINA_WEB_DEPS)
    # Asked at every configure (at once when built): new versions get their own folder.
    execute_process(COMMAND ${CMAKE_SOURCE_DIR}/tools/build-web-deps.sh
                    OUTPUT_VARIABLE web_deps_output RESULT_VARIABLE web_deps_result)
    if(NOT web_deps_result EQUAL 0)
        message(FATAL_ERROR "tools/build-web-deps.sh failed; the browser build needs its libraries")
    endif()
    string(STRIP "${web_deps_output}" web_deps_output)
    string(REGEX REPLACE ".*\n" "" VELVETINA_WEB_DEPS "${web_deps_output}")
endif()
message(STATUS "Browser libraries: ${VELVETINA_WEB_DEPS}")

list(APPEND CMAKE_PREFIX_PATH "${VELVETINA_WEB_DEPS}")
list(APPEND CMAKE_FIND_ROOT_PATH "${VELVETINA_WEB_DEPS}")

# Standard headers Emscripten's library lacks, made of what it has.
include_directories(SYSTEM "${CMAKE_CURRENT_LIST_DIR}/web-include")

# The game catches exceptions: every object and the link take Emscripten's exception support.
add_compile_options(-fexceptions)
add_link_options(-fexceptions)

# Named folders: Emscripten's sysroot carries an SDL2 package file of its own (its download-time
# "port"), which must not be found instead.
foreach(package SDL2 SDL2_image SDL2_mixer SDL2_ttf box2d freetype)
    set(${package}_DIR "${VELVETINA_WEB_DEPS}/lib/cmake/${package}" CACHE PATH "" FORCE)
endforeach()
find_package(SDL2 CONFIG REQUIRED)
# SDL2_image reads PNG with its own stb_image here, but its package file still asks for libpng.
add_library(PNG::PNG INTERFACE IMPORTED)
find_package(SDL2_image CONFIG REQUIRED)
find_package(SDL2_mixer CONFIG REQUIRED)
find_package(SDL2_ttf CONFIG REQUIRED)
find_package(box2d CONFIG REQUIRED)

# The static libraries under the desktop's target names.
foreach(lib SDL2 SDL2_image SDL2_mixer SDL2_ttf)
    if(NOT TARGET ${lib}::${lib})
        add_library(${lib}::${lib} INTERFACE IMPORTED)
        set_target_properties(${lib}::${lib} PROPERTIES INTERFACE_LINK_LIBRARIES ${lib}::${lib}-static)
    endif()
endforeach()

# Header-only libraries, copied beside the built ones; spdlog and fmt compiled in.
set(web_headers "${VELVETINA_WEB_DEPS}/include")
add_library(nlohmann_json::nlohmann_json INTERFACE IMPORTED)
set_target_properties(nlohmann_json::nlohmann_json PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
add_library(CLI11::CLI11 INTERFACE IMPORTED)
set_target_properties(CLI11::CLI11 PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}")
add_library(spdlog::spdlog INTERFACE IMPORTED)
set_target_properties(spdlog::spdlog PROPERTIES INTERFACE_INCLUDE_DIRECTORIES "${web_headers}"
    INTERFACE_COMPILE_DEFINITIONS "SPDLOG_FMT_EXTERNAL;FMT_HEADER_ONLY")
# One thread in the browser: nothing to link.
add_library(Threads::Threads INTERFACE IMPORTED)

# CMake knows no whole-archive linking for Emscripten; wasm-ld has it.
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)
