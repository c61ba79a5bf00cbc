# "cpack -G DEB" from a configured build: one Debian package with the three programs. Its
# dependencies are computed by dpkg-shlibdeps from the libraries the programs link.
set(CPACK_PACKAGE_NAME zephrix-frolicade)
set(CPACK_PACKAGE_VENDOR "The zephrix and frolicade developers")
# Whoever builds a release for others names themselves here.
set(ZX_PACKAGE_MAINTAINER "The zephrix and frolicade developers <zephrix-frolicade@users.invalid>"
    CACHE STRING "Maintainer field of the Debian package")
set(CPACK_PACKAGE_CONTACT ${ZX_PACKAGE_MAINTAINER})
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "shutdown-logo randomizer, dancing screen saver and image tool")
set(CPACK_PACKAGE_DESCRIPTION
    "zephrix composes shutdown logos from a background and a random message.\n"
    "frolicade is a screen saver with a crowd of dancing Bopplers.\n"
    "pgraphic shows, inspects and converts images.")
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_GENERATOR DEB)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# Not linked, but what the programs look for: the metric-compatible fonts their defaults name,
# the libraries loaded for text in other scripts and the faces its characters fall back to.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS
    "fonts-liberation, libharfbuzz0b, libfribidi0, libunibreak1, fonts-noto-core, fonts-droid-fallback, fonts-nanum, fonts-noto-color-emoji")
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "xscreensaver")
include(CPack)
