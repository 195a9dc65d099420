# What `cmake --install` puts where, the desktop integration, and the Debian package made from it
# by CPack (`cpack -G DEB` in the build folder).

set(VELVETINA_APP_ID com.velvetina.salon)

install(TARGETS velvetina RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY assets/ DESTINATION ${VELVETINA_DATA_DIR} PATTERN CATALOG.md EXCLUDE)

install(FILES packaging/${VELVETINA_APP_ID}.desktop DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES packaging/${VELVETINA_APP_ID}.metainfo.xml DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo)
install(FILES packaging/icons/${VELVETINA_APP_ID}.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
foreach(size 16 24 32 48 64 128 256 512)
    install(FILES packaging/icons/${size}/${VELVETINA_APP_ID}.png
            DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/${size}x${size}/apps)
endforeach()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME velvetina)
set(CPACK_PACKAGE_VENDOR "The Velvetina developers")
set(CPACK_PACKAGE_CONTACT "The Velvetina developers <developers@velvetina.com>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "beauty salon game for children")
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION "beauty salon game for children
Pick a treatment and a doll, then care for her with one tool after another
while a meter fills, sparkles burst and chimes ring. Every treatment ends
with a photo saved to the pictures folder. Menus in English, German, French,
Spanish, Italian, Portuguese, Polish and Turkish.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE https://velvetina.com/)
# The libraries the program links, found by dpkg-shlibdeps; the font is opened at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS fonts-dejavu-core)
include(CPack)
