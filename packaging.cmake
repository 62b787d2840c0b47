# Manual pages made from --help, and a Debian package of both programs (make deb).

find_program(HELP2MAN help2man REQUIRED)
set(manual_pages "")
foreach(program quindle plomet)
  if(program STREQUAL "quindle")
    set(summary "interpolate x^4 + y^4 at a point on ever finer grids")
  else()
    set(summary "interpolate x^1.75 + y^1.75 at a point and draw the surface")
  endif()
  set(page ${PROJECT_BINARY_DIR}/man/${program}.1.gz)
  add_custom_command(
    OUTPUT ${page}
    COMMAND ${CMAKE_COMMAND} -E make_directory ${PROJECT_BINARY_DIR}/man
    COMMAND ${HELP2MAN} --no-info --section=1 --name=${summary}
            --output=${PROJECT_BINARY_DIR}/man/${program}.1 $<TARGET_FILE:${program}>
    COMMAND gzip -9nf ${PROJECT_BINARY_DIR}/man/${program}.1
    DEPENDS ${program}
    COMMENT "Manual page for ${program}")
  list(APPEND manual_pages ${page})
endforeach()
add_custom_target(manual_pages ALL DEPENDS ${manual_pages})
install(FILES ${manual_pages} DESTINATION share/man/man1)

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME quindle)
set(CPACK_PACKAGE_VENDOR "quindle developers")
set(CPACK_PACKAGE_CONTACT "quindle developers <quindle@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "Newton interpolation in two variables: quindle and plomet")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
    "Two console programs for a numerical-methods exercise. quindle interpolates x^4 + y^4 at a\n"
    "point on grids of 4x4 up to 10x10 nodes and shows the error fall; plomet interpolates\n"
    "x^1.75 + y^1.75 and draws the sampled surface as an oblique 3D picture in a window.")
set(CPACK_STRIP_FILES ON)
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION science)
# The shared libraries the programs link (SDL2, zlib, X11, the C++ runtime) become
# dependencies; the console font is read at run time.
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_DEPENDS "console-setup-linux")
include(CPack)
