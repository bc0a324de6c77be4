# The Debian package, made by `cpack` (see scripts/package). Dependencies on
# shared libraries are read from the binaries by dpkg-shlibdeps; xterm is the
# debug console's terminal, which no binary links.
set(HELPER_MAINTAINER "Config helper developers <config-helper@korvane.net>"
  CACHE STRING "Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME config-helper)
set(CPACK_PACKAGE_DESCRIPTION
"While you wire and test an Arduino-type I/O board for a flight-simulator
plugin, Config helper stands in for the simulator: it talks to the board over
a serial port, shows which button, switch or encoder the board just reported,
drives test data into the board's 7-segment and LCD displays and LEDs, and
helps calibrate analog axes.
.
It also composes the plugin's INI sections for controls, indicators, inputs
and axes from what you pick on its pages. A virtual board on a
pseudo-terminal lets you try it without hardware.")
set(CPACK_STRIP_FILES ON)
# Stripped as Debian strips: without the compiler's notes either.
install(CODE "
  if(CMAKE_INSTALL_DO_STRIP)
    foreach(program config-helper config-helper-virtual-board)
      execute_process(COMMAND \"${CMAKE_STRIP}\" --remove-section=.comment --remove-section=.note
        \"\$ENV{DESTDIR}\${CMAKE_INSTALL_PREFIX}/${CMAKE_INSTALL_BINDIR}/\${program}\")
    endforeach()
  endif()")
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
  OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER "${HELPER_MAINTAINER}")
set(CPACK_DEBIAN_PACKAGE_SECTION electronics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS xterm)

include(CPack)
