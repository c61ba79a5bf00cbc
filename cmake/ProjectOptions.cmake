# Compiler settings shared by every target of the project.
add_library(zx_options INTERFACE)
target_compile_options(zx_options INTERFACE -Wall -Wextra -Wpedantic -Wshadow -Wconversion -Wno-sign-conversion)
if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU" AND CMAKE_CXX_COMPILER_VERSION VERSION_LESS 13)
    # GCC 12 reports impossible overlaps and overflows in inlined standard-library code at -O2
    # and above (string concatenation, vector copies and inserts); later versions no longer do.
    target_compile_options(zx_options INTERFACE -Wno-restrict -Wno-stringop-overflow -Wno-stringop-overread)
endif()
if(ZX_WARNINGS_AS_ERRORS)
    target_compile_options(zx_options INTERFACE -Werror)
endif()
if(ZX_DEBIAN_BUILD_FLAGS)
    # Debian's flags with all hardening (stack protector, fortify, relro and bind-now, CET) go first,
    # as a Debian build passes them, so the build type's optimisation still decides. dpkg-buildflags
    # maps the source folder to "." when run from it, so no path of this machine enters the files.
    find_program(ZX_DPKG_BUILDFLAGS dpkg-buildflags REQUIRED)
    foreach(variable CPPFLAGS CXXFLAGS LDFLAGS)
        execute_process(COMMAND ${CMAKE_COMMAND} -E env DEB_BUILD_MAINT_OPTIONS=hardening=+all
                                ${ZX_DPKG_BUILDFLAGS} --get ${variable}
                        WORKING_DIRECTORY ${PROJECT_SOURCE_DIR} OUTPUT_VARIABLE ZX_DEBIAN_${variable}
                        OUTPUT_STRIP_TRAILING_WHITESPACE COMMAND_ERROR_IS_FATAL ANY)
    endforeach()
    # Newer dpkg versions add these to "hardening=+all" where the processor has them; older ones
    # leave them out, and hardening-check still asks for them.
    include(CheckCXXCompilerFlag)
    foreach(flag -fstack-clash-protection -fcf-protection)
        string(MAKE_C_IDENTIFIER "ZX_HAS${flag}" supported)
        check_cxx_compiler_flag(${flag} ${supported})
        if(${supported} AND NOT ZX_DEBIAN_CXXFLAGS MATCHES "${flag}")
            string(APPEND ZX_DEBIAN_CXXFLAGS " ${flag}")
        endif()
    endforeach()
    string(APPEND CMAKE_CXX_FLAGS " ${ZX_DEBIAN_CPPFLAGS} ${ZX_DEBIAN_CXXFLAGS}")
    foreach(kind EXE SHARED MODULE)
        string(APPEND CMAKE_${kind}_LINKER_FLAGS " ${ZX_DEBIAN_LDFLAGS}")
    endforeach()
    # Stripping for the package also drops the compilers' notes, as Debian's own tools do.
    set(CMAKE_STRIP ${PROJECT_SOURCE_DIR}/packaging/strip-for-debian)
endif()
if(ZX_BUILD_FUZZERS)
    # Everything the fuzz targets link is instrumented for coverage and checked by the sanitizers.
    target_compile_options(zx_options INTERFACE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer)
    target_link_options(zx_options INTERFACE -fsanitize=address,undefined)
    # Readers may relax checks that only stop a fuzzer (checksums), never in a program's build.
    target_compile_definitions(zx_options INTERFACE FUZZING_BUILD_MODE_UNSAFE_FOR_PRODUCTION)
endif()
if(ZX_SANITIZE)
    target_compile_options(zx_options INTERFACE -fsanitize=address,undefined -fno-sanitize-recover=all
                                                -fno-omit-frame-pointer)
    target_link_options(zx_options INTERFACE -fsanitize=address,undefined)
endif()
if(ZX_SANITIZE_THREAD)
    target_compile_options(zx_options INTERFACE -fsanitize=thread -fno-omit-frame-pointer)
    target_link_options(zx_options INTERFACE -fsanitize=thread)
endif()

# zx_ship_shaping_module(TARGET): the shaping module goes beside the program, where text that
# needs shaping looks for it.
function(zx_ship_shaping_module target)
    add_dependencies(${target} text_shaping)
    add_custom_command(TARGET ${target} POST_BUILD
                       COMMAND ${CMAKE_COMMAND} -E copy_if_different $<TARGET_FILE:text_shaping>
                               $<TARGET_FILE_DIR:${target}>/$<TARGET_FILE_NAME:text_shaping>)
endfunction()

# zx_add_test(NAME SOURCES... LIBS...): one GoogleTest program registered with CTest.
function(zx_add_test name)
    cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS} zx_options GTest::gtest GTest::gtest_main)
    zx_ship_shaping_module(${name})
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "QT_QPA_PLATFORM=offscreen")
endfunction()


# zx_add_window_module(NAME PROGRAM exe DIRECTORY dir SOURCES... QT_LIBRARIES...): the toolkit part of
# a program as a shared module NAME.so in `dir`, which the program loads only when it shows a window.
# The module holds the objects of SOURCES and of the static QT_LIBRARIES (built position-independent)
# and takes everything else, the headless libraries, from the program, which exports its symbols.
function(zx_add_window_module name)
    find_package(Qt6 REQUIRED COMPONENTS Widgets)
    cmake_parse_arguments(ARG "" "PROGRAM;DIRECTORY" "SOURCES;QT_LIBRARIES" ${ARGN})
    add_library(${name}_objects OBJECT ${ARG_SOURCES})
    set_target_properties(${name}_objects PROPERTIES POSITION_INDEPENDENT_CODE ON)
    target_link_libraries(${name}_objects PRIVATE ${ARG_QT_LIBRARIES} zx_options)
    set(objects $<TARGET_OBJECTS:${name}_objects>)
    foreach(library IN LISTS ARG_QT_LIBRARIES)
        list(APPEND objects $<TARGET_OBJECTS:${library}>)
    endforeach()
    add_library(${name} MODULE ${objects})
    target_link_libraries(${name} PRIVATE Qt6::Widgets zx_options)
    set_target_properties(${name} PROPERTIES PREFIX "" LIBRARY_OUTPUT_DIRECTORY ${ARG_DIRECTORY})
    set_target_properties(${ARG_PROGRAM} PROPERTIES ENABLE_EXPORTS ON)
    add_dependencies(${ARG_PROGRAM} ${name})
endfunction()
