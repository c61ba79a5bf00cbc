# Where "cmake --install" puts the programs: a Linux desktop layout under the prefix, in three
# components that become the Debian packages pgraphic, zephrix and frolicade.
#
# zephrix keeps its program and modules in lib/zephrix/ and bin/zephrix is a relative link
# to it; the program finds its folder through the resolved link and its architecture-independent
# files (sample messages, help, window icon) in share/zephrix/, as a portable copy finds them beside
# itself. pgraphic lives the same way beside its viewer module; frolicade goes straight into bin/.
# Every install rule names its component: a new file of a program goes into that program's package.
include(GNUInstallDirs)

set(ZX_ZEPHRIX_FOLDER lib/zephrix)
set(ZX_ZEPHRIX_DATA ${CMAKE_INSTALL_DATADIR}/zephrix)
set(ZX_PGRAPHIC_FOLDER lib/pgraphic)
set(ZX_XSCREENSAVER_HACKS ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(ZX_XSCREENSAVER_CONFIG ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)
set(ZX_COMPONENTS libpgraphic libpgraphic_dev pgraphic zephrix frolicade)

# A relative symbolic link made in the build tree; install(FILES) copies it as a link.
function(zx_install_link component name target destination)
    set(link ${CMAKE_BINARY_DIR}/install-links/${destination}/${name})
    get_filename_component(folder ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${destination} COMPONENT ${component})
endfunction()

# zephrix: the program, its window module and its shaping module; its sample message file, help and window icon; its
# desktop entry, theme icons and software-centre description.
install(TARGETS zephrix RUNTIME DESTINATION ${ZX_ZEPHRIX_FOLDER} COMPONENT zephrix)
install(TARGETS zephrix_window text_shaping LIBRARY DESTINATION ${ZX_ZEPHRIX_FOLDER} COMPONENT zephrix)
install(FILES
    ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.txt
    ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.html
    ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.png
    DESTINATION ${ZX_ZEPHRIX_DATA} COMPONENT zephrix)
zx_install_link(zephrix zephrix ../${ZX_ZEPHRIX_FOLDER}/zephrix ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT zephrix)
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT zephrix)
# The theme's bitmap icon is the window icon itself, linked rather than copied.
zx_install_link(zephrix zephrix.png ../../../../zephrix/zephrix.png ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/metainfo/invalid.users.zephrix.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT zephrix)

# zephrix on Plymouth's shutdown splash: the theme in Plymouth's theme folder (wherever the prefix
# is, Plymouth looks only there), the unit that makes its pictures at boot and shows the second logo
# at shutdown, its settings and the pictures' empty folder.
include(${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/PlymouthTheme.cmake)
zx_plymouth_theme(${CMAKE_BINARY_DIR}/plymouth-theme)
install(FILES ${CMAKE_BINARY_DIR}/plymouth-theme/zephrix.plymouth ${CMAKE_BINARY_DIR}/plymouth-theme/zephrix.script
              ${CMAKE_BINARY_DIR}/plymouth-theme/mark.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/plymouth/themes/zephrix COMPONENT zephrix)
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/zephrix-plymouth.service
        DESTINATION lib/systemd/system COMPONENT zephrix)
# The unit's stop, which shows the second logo and holds the shutdown for it.
install(PROGRAMS ${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/zephrix-plymouth-hold
        DESTINATION ${ZX_ZEPHRIX_FOLDER} COMPONENT zephrix)
# The splash's timing goes into the system's /etc beside a /usr install (the Debian package, where
# it is a conffile), into the prefix's etc under any other prefix, and the pictures' folder likewise
# into /var/lib or the prefix's var/lib; decided when installing, where cpack sets the prefix. The
# unit is enabled by the package's maintainer scripts, or by "systemctl enable" after another install.
install(CODE "set(zx_splash_settings \"${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/plymouth.conf\")"
        COMPONENT zephrix)
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(zx_system_root "")
    else()
        set(zx_system_root ${CMAKE_INSTALL_PREFIX})
    endif()
    # file(INSTALL) puts DESTDIR in front by itself.
    file(INSTALL ${zx_splash_settings} DESTINATION "${zx_system_root}/etc/zephrix"
         PERMISSIONS OWNER_READ OWNER_WRITE GROUP_READ WORLD_READ)
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${zx_system_root}/var/lib/zephrix/plymouth")
]] COMPONENT zephrix)

# frolicade: the program, the pages its dialog's credits open (it looks for them in
# share/frolicade/ beside bin/), the desktop entry of its configuration dialog, its icon and its
# software-centre description.
install(TARGETS frolicade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR} COMPONENT frolicade)
install(DIRECTORY ${PROJECT_SOURCE_DIR}/saver/resources/credits DESTINATION ${CMAKE_INSTALL_DATADIR}/frolicade
        COMPONENT frolicade)
install(FILES ${PROJECT_SOURCE_DIR}/saver/resources/frolicade-settings.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications COMPONENT frolicade)
install(FILES ${PROJECT_SOURCE_DIR}/saver/resources/frolicade.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps COMPONENT frolicade)
install(FILES ${PROJECT_SOURCE_DIR}/packaging/metainfo/invalid.users.frolicade.metainfo.xml
        DESTINATION ${CMAKE_INSTALL_DATADIR}/metainfo COMPONENT frolicade)

# frolicade as an xscreensaver hack: its description in xscreensaver's config folder and a link in
# the hack folder.
install(FILES ${PROJECT_SOURCE_DIR}/saver/resources/xscreensaver/frolicade.xml DESTINATION ${ZX_XSCREENSAVER_CONFIG}
        COMPONENT frolicade)
file(RELATIVE_PATH to_prefix /${ZX_XSCREENSAVER_HACKS} /)
zx_install_link(frolicade frolicade ${to_prefix}${CMAKE_INSTALL_BINDIR}/frolicade ${ZX_XSCREENSAVER_HACKS})

# pgraphic, the image tool, with the module of its viewer.
install(TARGETS pgraphic_tool RUNTIME DESTINATION ${ZX_PGRAPHIC_FOLDER} COMPONENT pgraphic)
install(TARGETS pgraphic_viewer LIBRARY DESTINATION ${ZX_PGRAPHIC_FOLDER} COMPONENT pgraphic)
zx_install_link(pgraphic pgraphic ../${ZX_PGRAPHIC_FOLDER}/pgraphic ${CMAKE_INSTALL_BINDIR})

# The image library: the shared object in libpgraphic; its link, public headers, pkg-config file and
# CMake package in libpgraphic_dev. The few platform headers its API names go into its own folder,
# where its headers' quoted includes find them.
set(ZX_PGRAPHIC_PUBLIC_HEADERS)
foreach(header CodecSettings Dithering Exceptions Export FileFormat JpegSettings Messages OptimizedPalette Palettes
               PixelGraphic PngSettings TiffSettings Types)
    list(APPEND ZX_PGRAPHIC_PUBLIC_HEADERS ${PROJECT_SOURCE_DIR}/pgraphic/include/pgraphic/${header}.h)
endforeach()
set(ZX_PGRAPHIC_PLATFORM_HEADERS)
foreach(header Export GlobalMemory MessageBox Stream)
    list(APPEND ZX_PGRAPHIC_PLATFORM_HEADERS ${PROJECT_SOURCE_DIR}/platform/include/platform/${header}.h)
endforeach()
install(TARGETS pgraphic EXPORT pgraphicTargets
        LIBRARY DESTINATION ${CMAKE_INSTALL_LIBDIR} COMPONENT libpgraphic NAMELINK_COMPONENT libpgraphic_dev)
install(FILES ${ZX_PGRAPHIC_PUBLIC_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pgraphic
        COMPONENT libpgraphic_dev)
install(FILES ${ZX_PGRAPHIC_PLATFORM_HEADERS} DESTINATION ${CMAKE_INSTALL_INCLUDEDIR}/pgraphic/platform
        COMPONENT libpgraphic_dev)
set(ZX_PGRAPHIC_CMAKE_DIR ${CMAKE_INSTALL_LIBDIR}/cmake/pgraphic)
install(EXPORT pgraphicTargets NAMESPACE pgraphic:: DESTINATION ${ZX_PGRAPHIC_CMAKE_DIR} COMPONENT libpgraphic_dev)
include(CMakePackageConfigHelpers)
configure_file(${PROJECT_SOURCE_DIR}/packaging/library/pgraphicConfig.cmake.in
               ${CMAKE_BINARY_DIR}/library/pgraphicConfig.cmake COPYONLY)
write_basic_package_version_file(${CMAKE_BINARY_DIR}/library/pgraphicConfigVersion.cmake
                                 VERSION ${PROJECT_VERSION} COMPATIBILITY SameMajorVersion)
install(FILES ${CMAKE_BINARY_DIR}/library/pgraphicConfig.cmake ${CMAKE_BINARY_DIR}/library/pgraphicConfigVersion.cmake
        DESTINATION ${ZX_PGRAPHIC_CMAKE_DIR} COMPONENT libpgraphic_dev)
set(ZX_PC_FOLDER ${CMAKE_INSTALL_LIBDIR}/pkgconfig)
file(RELATIVE_PATH ZX_PC_TO_PREFIX /${ZX_PC_FOLDER} /)
string(REGEX REPLACE "/$" "" ZX_PC_TO_PREFIX "${ZX_PC_TO_PREFIX}")
configure_file(${PROJECT_SOURCE_DIR}/packaging/library/pgraphic.pc.in ${CMAKE_BINARY_DIR}/library/pgraphic.pc @ONLY)
install(FILES ${CMAKE_BINARY_DIR}/library/pgraphic.pc DESTINATION ${ZX_PC_FOLDER} COMPONENT libpgraphic_dev)

# The manual pages and each package's changelog, compressed as Debian keeps them, and copyright.
find_program(ZX_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${ZX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
# Debian keeps them in a folder named after the package, which for the library is not the component's name.
set(ZX_PACKAGE_OF_libpgraphic libpgraphic${PGRAPHIC_SOVERSION})
set(ZX_PACKAGE_OF_libpgraphic_dev libpgraphic-dev)
foreach(component ${ZX_COMPONENTS})
    set(package ${component})
    if(ZX_PACKAGE_OF_${component})
        set(package ${ZX_PACKAGE_OF_${component}})
    endif()
    install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${package} COMPONENT ${component})
endforeach()
set(compressed_files ${CMAKE_BINARY_DIR}/changelog.gz)
foreach(page zephrix.1 pgraphic.1 frolicade.6)
    # The page's header carries the project's version.
    set(source ${CMAKE_BINARY_DIR}/man/${page})
    configure_file(${PROJECT_SOURCE_DIR}/doc/man/${page} ${source} @ONLY)
    set(compressed ${source}.gz)
    add_custom_command(OUTPUT ${compressed}
        COMMAND ${ZX_GZIP} -9 -n -c ${source} > ${compressed}
        DEPENDS ${source}
        COMMENT "Compressing the manual page ${page}")
    list(APPEND compressed_files ${compressed})
    string(REGEX REPLACE "\\..*" "" component ${page})
    string(REGEX REPLACE ".*\\." "" section ${page})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section} COMPONENT ${component})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_files})
