# zx_wayland_protocols(TARGET XML...): a static library of the C code and client headers that
# wayland-scanner makes from the protocol descriptions, linked with the Wayland client library.
find_package(PkgConfig REQUIRED)
pkg_check_modules(WaylandClient REQUIRED IMPORTED_TARGET wayland-client)
pkg_get_variable(WAYLAND_SCANNER wayland-scanner wayland_scanner)
pkg_get_variable(WAYLAND_PROTOCOLS wayland-protocols pkgdatadir)
enable_language(C)

function(zx_wayland_protocols target)
    set(folder ${CMAKE_CURRENT_BINARY_DIR}/${target})
    file(MAKE_DIRECTORY ${folder})
    set(sources)
    foreach(xml ${ARGN})
        get_filename_component(name ${xml} NAME_WE)
        add_custom_command(
            OUTPUT ${folder}/${name}-client.h ${folder}/${name}.c
            COMMAND ${WAYLAND_SCANNER} client-header ${xml} ${folder}/${name}-client.h
            COMMAND ${WAYLAND_SCANNER} private-code ${xml} ${folder}/${name}.c
            DEPENDS ${xml}
            VERBATIM)
        list(APPEND sources ${folder}/${name}-client.h ${folder}/${name}.c)
    endforeach()
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${folder})
    target_link_libraries(${target} PUBLIC PkgConfig::WaylandClient)
    # The same hardening as the C++ code: a single object without the control-flow marking would
    # take it off the whole program.
    if(ZX_DEBIAN_BUILD_FLAGS)
        separate_arguments(flags UNIX_COMMAND "${ZX_DEBIAN_CPPFLAGS} ${ZX_DEBIAN_CXXFLAGS}")
        target_compile_options(${target} PRIVATE ${flags})
    endif()
endfunction()
