# The Debian package, made with `cpack -G DEB` in the build directory: the
# install tree under /usr, its dependencies found by dpkg-shlibdeps.
set(MIRVEL_PACKAGE_MAINTAINER "The Mirvel developers <mirvel@localhost>" CACHE STRING
    "The Maintainer field of the Debian package")

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME mirvel)
set(CPACK_PACKAGE_VENDOR "The Mirvel developers")
set(CPACK_PACKAGE_CONTACT "${MIRVEL_PACKAGE_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "read floppy disks into image files and write them back")
string(CONCAT CPACK_PACKAGE_DESCRIPTION
  "Mirvel reads a whole 3.5-inch 1.44 MB floppy disk, sector by sector, into\n"
  "an image file, and writes an image file back onto a whole disk. Images are\n"
  "kept raw (.img), compressed with bzip2 (.cim) or as self-extracting\n"
  "programs (.exe).\n"
  "\n"
  "The package holds the dialog mirvel, the command-line program mirvel-cli\n"
  "and the stub of self-extracting images.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION otherosfs)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
# The dialog needs Qt's platform plugins, which it loads at run time and
# dpkg-shlibdeps therefore cannot see.
if(MIRVEL_BUILD_GUI)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS qt6-qpa-plugins)
endif()
# Through udisks2 an ordinary user opens a drive the system keeps from them,
# polkit asking for their password; without it Mirvel still works for those
# who have the right.
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS udisks2)
include(CPack)
