# The browser build's page: the program as velvetina.js and velvetina.wasm, the assets packed into
# velvetina.data (fetched and unpacked to /assets before the program starts), the page around it,
# the app manifest with its icons and the service worker, all in one folder for any static server.

set(VELVETINA_WEB_PAGE_DIR "${CMAKE_BINARY_DIR}/page" CACHE PATH "Folder the browser build's page is written to")
set(page_dir "${VELVETINA_WEB_PAGE_DIR}")

file(GLOB_RECURSE web_assets CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/assets/*")
set(web_sources index.html page.js runtime.js runtime-functions.json sw.js.in manifest.webmanifest make-service-worker.cmake)
list(TRANSFORM web_sources PREPEND "${CMAKE_SOURCE_DIR}/web/")

set_target_properties(velvetina PROPERTIES
    SUFFIX ".js"
    RUNTIME_OUTPUT_DIRECTORY "${page_dir}"
    LINK_DEPENDS "${CMAKE_SOURCE_DIR}/web/runtime.js;${web_assets}")
target_link_options(velvetina PRIVATE
    -sENVIRONMENT=web
    -sALLOW_MEMORY_GROWTH=1
    -sINITIAL_MEMORY=64MB
    -sTOTAL_STACK=2MB
    -sFORCE_FILESYSTEM=1
    -sDYNAMIC_EXECUTION=0
    -sEXPORTED_FUNCTIONS=_main,_page_press_back
    # SDL's sound callback calls dynCall, which this Emscripten leaves out unless asked (a file,
    # as its name starts with '$').
    "-sDEFAULT_LIBRARY_FUNCS_TO_INCLUDE=@${CMAKE_SOURCE_DIR}/web/runtime-functions.json"
    -lidbfs.js
    "SHELL:--pre-js ${CMAKE_SOURCE_DIR}/web/runtime.js"
    "SHELL:--preload-file ${CMAKE_SOURCE_DIR}/assets@/assets"
    "SHELL:--exclude-file *.md")

# The page's own files beside the program, then the service worker listing them all.
add_custom_command(OUTPUT "${page_dir}/sw.js"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "${CMAKE_SOURCE_DIR}/web/index.html" "${CMAKE_SOURCE_DIR}/web/page.js"
            "${CMAKE_SOURCE_DIR}/web/manifest.webmanifest" "${page_dir}/"
    COMMAND ${CMAKE_COMMAND} -E make_directory "${page_dir}/icons"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "${CMAKE_SOURCE_DIR}/packaging/icons/com.velvetina.salon.svg" "${page_dir}/icons/velvetina.svg"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "${CMAKE_SOURCE_DIR}/packaging/icons/128/com.velvetina.salon.png" "${page_dir}/icons/velvetina-128.png"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "${CMAKE_SOURCE_DIR}/packaging/icons/256/com.velvetina.salon.png" "${page_dir}/icons/velvetina-256.png"
    COMMAND ${CMAKE_COMMAND} -E copy_if_different
            "${CMAKE_SOURCE_DIR}/packaging/icons/512/com.velvetina.salon.png" "${page_dir}/icons/velvetina-512.png"
    COMMAND ${CMAKE_COMMAND} -DOUT_DIR=${page_dir} -DTEMPLATE=${CMAKE_SOURCE_DIR}/web/sw.js.in
            -P "${CMAKE_SOURCE_DIR}/web/make-service-worker.cmake"
    DEPENDS velvetina ${web_sources}
    COMMENT "Writing the page and its service worker"
    VERBATIM)
add_custom_target(velvetina_page ALL DEPENDS "${page_dir}/sw.js")
