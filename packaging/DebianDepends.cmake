# Read by cpack: each Debian package's Depends, computed by dpkg-shlibdeps over the programs and
# modules it ships (ZX_ELF_FILES_<component>, set by the generated file that includes this one).
#
# CPack's own dpkg-shlibdeps run is left off because it comes with maintainer scripts that call
# ldconfig for any module in a subfolder of usr/lib. ldconfig never scans those folders and our
# modules are private, loaded by path, so they need no maintainer scripts (zephrix's are for its unit).
if(NOT CPACK_GENERATOR STREQUAL "DEB")
    return()
endif()
find_program(ZX_DPKG_SHLIBDEPS dpkg-shlibdeps REQUIRED)
# dpkg-shlibdeps wants a debian/control to read, even when it has nothing to say.
set(zx_shlibdeps_folder ${CPACK_PACKAGE_DIRECTORY}/_CPack_Packages/shlibdeps)
file(WRITE ${zx_shlibdeps_folder}/debian/control "")
# The image library is built here too: its programs depend on the package that ships it.
file(WRITE ${zx_shlibdeps_folder}/debian/shlibs.local "${ZX_SHLIBS_LOCAL}\n")
foreach(zx_component IN LISTS CPACK_COMPONENTS_ALL)
    # Headers and build files have no dependencies of their own (the development package's are set
    # in Package.cmake).
    if(NOT ZX_ELF_FILES_${zx_component})
        continue()
    endif()
    # The modules take their headless code from the program that loads them: the symbols a module
    # finds in no library are the program's, which is no dependency.
    # It reads the files in the build tree, not yet where the package puts them, and says so.
    execute_process(COMMAND ${ZX_DPKG_SHLIBDEPS} -O --warnings=0 ${ZX_ELF_FILES_${zx_component}}
                    WORKING_DIRECTORY ${zx_shlibdeps_folder} RESULT_VARIABLE zx_result
                    OUTPUT_VARIABLE zx_substvars ERROR_VARIABLE zx_errors)
    if(NOT zx_result EQUAL 0 OR NOT zx_substvars MATCHES "shlibs:Depends=([^\n]+)")
        message(FATAL_ERROR "dpkg-shlibdeps found no dependencies of ${zx_component}: ${zx_errors}")
    endif()
    string(TOUPPER ${zx_component} zx_upper)
    set(CPACK_DEBIAN_${zx_upper}_PACKAGE_DEPENDS "${CMAKE_MATCH_1}")
endforeach()
