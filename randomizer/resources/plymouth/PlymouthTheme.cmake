# The Plymouth theme "zephrix" laid out in `output`: the theme file, its script and its mark.
# Plymouth reads themes from its own folder only, and the pictures come from the system's state
# folder, so both paths are fixed whatever the install prefix.
set(ZX_PLYMOUTH_THEME_DIR /usr/share/plymouth/themes/zephrix)
set(ZX_PLYMOUTH_PICTURES_DIR /var/lib/zephrix/plymouth)

function(zx_plymouth_theme output)
    file(RELATIVE_PATH ZX_PLYMOUTH_PICTURES_FROM_THEME ${ZX_PLYMOUTH_THEME_DIR} ${ZX_PLYMOUTH_PICTURES_DIR})
    set(source ${PROJECT_SOURCE_DIR}/randomizer/resources/plymouth)
    configure_file(${source}/zephrix.plymouth.in ${output}/zephrix.plymouth @ONLY)
    configure_file(${source}/zephrix.script ${output}/zephrix.script COPYONLY)
    configure_file(${source}/mark.png ${output}/mark.png COPYONLY)
endfunction()
