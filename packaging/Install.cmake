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
set(ZX_COMPONENTS pgraphic zephrix frolicade)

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
# is, Plymouth looks only there), the unit that makes its pictures at boot and their empty folder.
include(${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/PlymouthTheme.cmake)
zx_plymouth_theme(${CMAKE_BINARY_DIR}/plymouth-theme)
install(FILES ${CMAKE_BINARY_DIR}/plymouth-theme/zephrix.plymouth ${CMAKE_BINARY_DIR}/plymouth-theme/zephrix.script
              ${CMAKE_BINARY_DIR}/plymouth-theme/mark.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/plymouth/themes/zephrix COMPONENT zephrix)
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/zephrix-plymouth.service
        DESTINATION lib/systemd/system COMPONENT zephrix)
# Enabled where it is installed, by a link rather than a maintainer script: it stays idle until
# the theme is chosen.
zx_install_link(zephrix zephrix-plymouth.service ../zephrix-plymouth.service lib/systemd/system/multi-user.target.wants)
# The pictures' folder is the system's /var/lib beside a /usr install (the Debian package), the
# prefix's var/lib under any other prefix; decided when installing, where cpack sets the prefix.
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(zx_state_folder /var/lib)
    else()
        set(zx_state_folder ${CMAKE_INSTALL_PREFIX}/var/lib)
    endif()
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${zx_state_folder}/zephrix/plymouth")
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

# The manual pages and each package's changelog, compressed as Debian keeps them, and copyright.
find_program(ZX_GZIP gzip REQUIRED)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${ZX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
foreach(component ${ZX_COMPONENTS})
    install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright
            DESTINATION ${CMAKE_INSTALL_DATADIR}/doc/${component} COMPONENT ${component})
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
