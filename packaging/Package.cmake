# "cpack -G DEB" from a configured build: the Debian packages libpgraphic1, libpgraphic-dev,
# pgraphic, zephrix and frolicade, one per install component, from the source package
# zephrix-frolicade. Each one's Depends comes from
# dpkg-shlibdeps over the programs and modules it ships (packaging/DebianDepends.cmake).
set(CPACK_PACKAGE_NAME zephrix-frolicade)
set(CPACK_PACKAGE_VENDOR "The zephrix and frolicade developers")
# Whoever builds a release for others names themselves here.
set(ZX_PACKAGE_MAINTAINER "The zephrix and frolicade developers <zephrix-frolicade@users.invalid>"
    CACHE STRING "Maintainer field of the Debian packages")
set(CPACK_PACKAGE_CONTACT ${ZX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEB_COMPONENT_INSTALL ON)
set(CPACK_COMPONENTS_ALL ${ZX_COMPONENTS})
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SOURCE zephrix-frolicade)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_CONTROL_STRICT_PERMISSION ON)

# Each package's Description: its synopsis, then the extended text, one line each, an empty line
# between paragraphs. No double quotes: cpack copies the text into its configuration unescaped.
# The image library's shared object, with a shlibs file that makes programs built against it
# depend on this version or a later one of the same soname, and the trigger that refreshes the
# loader's cache. Both are written here: cpack's own would also give the packages of our private
# modules maintainer scripts that call ldconfig.
set(CPACK_DEBIAN_LIBPGRAPHIC_PACKAGE_NAME libpgraphic${PGRAPHIC_SOVERSION})
set(CPACK_DEBIAN_LIBPGRAPHIC_PACKAGE_SECTION libs)
set(ZX_PGRAPHIC_SHLIBS "libpgraphic ${PGRAPHIC_SOVERSION} libpgraphic${PGRAPHIC_SOVERSION} (>= ${PROJECT_VERSION})")
file(WRITE ${CMAKE_BINARY_DIR}/libpgraphic-control/shlibs "${ZX_PGRAPHIC_SHLIBS}\n")
set(CPACK_DEBIAN_LIBPGRAPHIC_PACKAGE_CONTROL_EXTRA
    ${CMAKE_BINARY_DIR}/libpgraphic-control/shlibs ${PROJECT_SOURCE_DIR}/packaging/libpgraphic/triggers)
set(CPACK_DEBIAN_LIBPGRAPHIC_DESCRIPTION [[image library with colour reduction and image files
pgraphic holds pictures as device-independent bitmaps of 1, 4, 8 or 24 bits,
reduces their colours to fixed or optimised palettes with error diffusion,
resizes them, and reads and writes BMP, JPEG, PNG, PCX, TGA, TIFF and the
portable anymap formats.

This package holds the shared library.]])

set(CPACK_DEBIAN_LIBPGRAPHIC_DEV_PACKAGE_NAME libpgraphic-dev)
set(CPACK_DEBIAN_LIBPGRAPHIC_DEV_PACKAGE_SECTION libdevel)
set(CPACK_DEBIAN_LIBPGRAPHIC_DEV_PACKAGE_DEPENDS "libpgraphic${PGRAPHIC_SOVERSION} (= ${PROJECT_VERSION})")
set(CPACK_DEBIAN_LIBPGRAPHIC_DEV_DESCRIPTION [[image library with colour reduction and image files (development)
pgraphic holds pictures as device-independent bitmaps of 1, 4, 8 or 24 bits,
reduces their colours to fixed or optimised palettes with error diffusion,
resizes them, and reads and writes BMP, JPEG, PNG, PCX, TGA, TIFF and the
portable anymap formats.

This package holds the C++ headers, the link to the shared library, a
pkg-config file and a CMake package for find_package(pgraphic).]])

set(CPACK_DEBIAN_PGRAPHIC_PACKAGE_NAME pgraphic)
set(CPACK_DEBIAN_PGRAPHIC_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PGRAPHIC_DESCRIPTION [[command-line tool to show, inspect and convert images
pgraphic reads and writes BMP, JPEG, PNG, PCX, TGA, TIFF and the portable
anymap formats. It prints what a picture file holds, converts between the
formats, reduces colours to a palette with dithering and resizes.

Its view command shows a picture in a window of its own, with an open dialog
that previews pictures. The window part is loaded only for that command, so
the tool itself runs on a machine without a display.]])

set(CPACK_DEBIAN_ZEPHRIX_PACKAGE_NAME zephrix)
set(CPACK_DEBIAN_ZEPHRIX_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_ZEPHRIX_DESCRIPTION [[shutdown-logo randomizer
zephrix composes two shutdown logos from a background (one colour, a gradient
or a picture) and a message picked at random from a text file, drawn in a
chosen font, colours and effect. It reduces them to 256 colours and installs
them as logow.sys and logos.sys in the Windows folder, keeping a one-time
backup of the logos that were there.

Run as zephrix /AUTO it does the whole job without a window, for new logos
at every log-on; the main window edits the settings and previews both logos.
A sample message file and the help come with it.

With Plymouth, its theme zephrix shows the logos on the shutdown and reboot
screens, with a new message picked at every boot.]])
# The defaults name Arial, which fontconfig resolves to its metric-compatible twin; messages in
# other scripts fall back to the faces that cover them. The shaping libraries are Depends, found
# in the shaping module.
# Qt's Wayland platform lets the windows run natively on a Wayland session instead of through XWayland.
set(CPACK_DEBIAN_ZEPHRIX_PACKAGE_RECOMMENDS
    "fonts-liberation, fonts-noto-core, fonts-droid-fallback, fonts-nanum, fonts-noto-color-emoji, qt6-wayland")

# The splash needs Plymouth; its shutdown screen is zephrix's whole point on such a system, and
# plymouth-themes brings the boot splashes to return to. The unit's maintainer scripts are the ones
# Debian uses for units, so that enabling, disabling and masking are honoured through upgrades, and a
# purge removes the pictures.
set(CPACK_DEBIAN_ZEPHRIX_PACKAGE_SUGGESTS "plymouth, plymouth-themes")
set(CPACK_DEBIAN_ZEPHRIX_PACKAGE_CONTROL_EXTRA
    ${PROJECT_SOURCE_DIR}/packaging/zephrix/postinst ${PROJECT_SOURCE_DIR}/packaging/zephrix/prerm
    ${PROJECT_SOURCE_DIR}/packaging/zephrix/postrm ${PROJECT_SOURCE_DIR}/packaging/zephrix/conffiles)

set(CPACK_DEBIAN_FROLICADE_PACKAGE_NAME frolicade)
set(CPACK_DEBIAN_FROLICADE_PACKAGE_SECTION x11)
set(CPACK_DEBIAN_FROLICADE_DESCRIPTION [[screen saver with a crowd of dancing Bopplers
frolicade fills the screen with small figures that jump, spin and dance over
a picture of the desktop, a plain colour or a gradient, to a looping tune of
its own, with an optional clock. Its settings dialog chooses the background,
the number of Bopplers, the music and the clock.

It runs as a hack of xscreensaver, whose settings page offers all its
options, or on its own with the Windows screen-saver switches. On a Wayland
session it covers every output itself, above the panels where the compositor
allows it, and an idle daemon such as swayidle can start it.]])
# The settings dialog runs natively on Wayland with Qt's Wayland platform; the saver itself speaks
# to the compositor directly. swayidle starts it when the session is idle.
set(CPACK_DEBIAN_FROLICADE_PACKAGE_RECOMMENDS "fonts-liberation, qt6-wayland")
set(CPACK_DEBIAN_FROLICADE_PACKAGE_SUGGESTS "xscreensaver, swayidle")

# cpack reads this file for each package generator; it computes the Depends from the files built.
file(GENERATE OUTPUT ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake CONTENT "\
set(ZX_ELF_FILES_libpgraphic \"$<TARGET_FILE:pgraphic>\")
set(ZX_SHLIBS_LOCAL \"${ZX_PGRAPHIC_SHLIBS}\")
set(ZX_ELF_FILES_pgraphic \"$<TARGET_FILE:pgraphic_tool>;$<TARGET_FILE:pgraphic_viewer>\")
set(ZX_ELF_FILES_zephrix \"$<TARGET_FILE:zephrix>;$<TARGET_FILE:zephrix_window>;$<TARGET_FILE:text_shaping>\")
set(ZX_ELF_FILES_frolicade \"$<TARGET_FILE:frolicade>\")
include(\"${PROJECT_SOURCE_DIR}/packaging/DebianDepends.cmake\")
")
set(CPACK_PROJECT_CONFIG_FILE ${CMAKE_BINARY_DIR}/CPackProjectConfig.cmake)
include(CPack)
