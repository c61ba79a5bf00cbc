# Where "cmake --install" puts the programs: a Linux desktop layout under the prefix.
#
# zephrix keeps its portable folder under lib/ (the program with the files and the window module it
# looks for beside itself) and bin/zephrix is a relative link into it; the program finds its folder
# through the resolved link. pgraphic lives the same way beside its viewer module; frolicade goes
# straight into bin/.
include(GNUInstallDirs)

set(ZX_ZEPHRIX_FOLDER lib/zephrix)
set(ZX_PGRAPHIC_FOLDER lib/pgraphic)
set(ZX_XSCREENSAVER_HACKS ${CMAKE_INSTALL_LIBEXECDIR}/xscreensaver)
set(ZX_XSCREENSAVER_CONFIG ${CMAKE_INSTALL_DATADIR}/xscreensaver/config)

# A relative symbolic link made in the build tree; install(FILES) copies it as a link.
function(zx_install_link name target destination)
    set(link ${CMAKE_BINARY_DIR}/install-links/${destination}/${name})
    get_filename_component(folder ${link} DIRECTORY)
    file(MAKE_DIRECTORY ${folder})
    file(CREATE_LINK ${target} ${link} SYMBOLIC)
    install(FILES ${link} DESTINATION ${destination})
endfunction()

# zephrix: the program, its window module, its sample message file, its help and its window icon.
install(TARGETS zephrix RUNTIME DESTINATION ${ZX_ZEPHRIX_FOLDER})
install(TARGETS zephrix_window LIBRARY DESTINATION ${ZX_ZEPHRIX_FOLDER})
install(FILES
    ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.txt
    ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.html
    ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.png
    DESTINATION ${ZX_ZEPHRIX_FOLDER})
zx_install_link(zephrix ../${ZX_ZEPHRIX_FOLDER}/zephrix ${CMAKE_INSTALL_BINDIR})
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/zephrix.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/64x64/apps)

# zephrix on Plymouth's shutdown splash: the theme in Plymouth's theme folder (wherever the prefix
# is, Plymouth looks only there), the unit that makes its pictures at boot and their empty folder.
include(${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/PlymouthTheme.cmake)
zx_plymouth_theme(${CMAKE_BINARY_DIR}/plymouth-theme)
install(FILES ${CMAKE_BINARY_DIR}/plymouth-theme/zephrix.plymouth ${CMAKE_BINARY_DIR}/plymouth-theme/zephrix.script
              ${CMAKE_BINARY_DIR}/plymouth-theme/mark.png
        DESTINATION ${CMAKE_INSTALL_DATADIR}/plymouth/themes/zephrix)
install(FILES ${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth/zephrix-plymouth.service
        DESTINATION lib/systemd/system)
# The pictures' folder is the system's /var/lib beside a /usr install (the Debian package), the
# prefix's var/lib under any other prefix; decided when installing, where cpack sets the prefix.
install(CODE [[
    if(CMAKE_INSTALL_PREFIX STREQUAL "/usr")
        set(zx_state_folder /var/lib)
    else()
        set(zx_state_folder ${CMAKE_INSTALL_PREFIX}/var/lib)
    endif()
    file(MAKE_DIRECTORY "$ENV{DESTDIR}${zx_state_folder}/zephrix/plymouth")
]])

# frolicade: the program, the pages its dialog's credits open (it looks for them in
# share/frolicade/ beside bin/), the desktop entry of its configuration dialog and its icon.
install(TARGETS frolicade RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
install(DIRECTORY ${PROJECT_SOURCE_DIR}/saver/resources/credits DESTINATION ${CMAKE_INSTALL_DATADIR}/frolicade)
install(FILES ${PROJECT_SOURCE_DIR}/saver/resources/frolicade-settings.desktop
        DESTINATION ${CMAKE_INSTALL_DATADIR}/applications)
install(FILES ${PROJECT_SOURCE_DIR}/saver/resources/frolicade.svg
        DESTINATION ${CMAKE_INSTALL_DATADIR}/icons/hicolor/scalable/apps)

# frolicade as an xscreensaver hack: its description in xscreensaver's config folder and a link in
# the hack folder.
install(FILES ${PROJECT_SOURCE_DIR}/saver/resources/xscreensaver/frolicade.xml DESTINATION ${ZX_XSCREENSAVER_CONFIG})
file(RELATIVE_PATH to_prefix /${ZX_XSCREENSAVER_HACKS} /)
zx_install_link(frolicade ${to_prefix}${CMAKE_INSTALL_BINDIR}/frolicade ${ZX_XSCREENSAVER_HACKS})

# pgraphic, the image tool, with the module of its viewer.
install(TARGETS pgraphic_tool RUNTIME DESTINATION ${ZX_PGRAPHIC_FOLDER})
install(TARGETS pgraphic_viewer LIBRARY DESTINATION ${ZX_PGRAPHIC_FOLDER})
zx_install_link(pgraphic ../${ZX_PGRAPHIC_FOLDER}/pgraphic ${CMAKE_INSTALL_BINDIR})

# The manual pages and the package's changelog, compressed as Debian keeps them, and its copyright.
find_program(ZX_GZIP gzip REQUIRED)
set(ZX_DOC_FOLDER ${CMAKE_INSTALL_DATADIR}/doc/zephrix-frolicade)
add_custom_command(OUTPUT ${CMAKE_BINARY_DIR}/changelog.gz
    COMMAND ${ZX_GZIP} -9 -n -c ${PROJECT_SOURCE_DIR}/packaging/changelog > ${CMAKE_BINARY_DIR}/changelog.gz
    DEPENDS ${PROJECT_SOURCE_DIR}/packaging/changelog
    COMMENT "Compressing the changelog")
install(FILES ${CMAKE_BINARY_DIR}/changelog.gz ${PROJECT_SOURCE_DIR}/packaging/copyright DESTINATION ${ZX_DOC_FOLDER})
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
    string(REGEX REPLACE ".*\\." "" section ${page})
    install(FILES ${compressed} DESTINATION ${CMAKE_INSTALL_MANDIR}/man${section})
endforeach()
add_custom_target(compressed_docs ALL DEPENDS ${compressed_files})
