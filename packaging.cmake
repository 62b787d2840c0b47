# A Debian package of both programs with their manual pages (make deb).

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
