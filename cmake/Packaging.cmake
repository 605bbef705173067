# SPDX-License-Identifier: GPL-3.0-or-later
# The Debian package, built from the install rules with
#   cpack -G DEB
# in the build directory. Dependencies come from the programs' shared
# libraries (dpkg-shlibdeps: libsqlite3-0 for the catalog, among the rest);
# the version is the project's.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME varevor)
set(CPACK_PACKAGE_VERSION ${PROJECT_VERSION})
set(CPACK_PACKAGE_VENDOR "The varevor developers")
set(CPACK_PACKAGE_CONTACT ${VAREVOR_MAINTAINER})
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_RESOURCE_FILE_LICENSE ${PROJECT_SOURCE_DIR}/LICENSE)
set(CPACK_STRIP_FILES ON)
set(CPACK_INSTALL_DEFAULT_DIRECTORY_PERMISSIONS
    OWNER_READ OWNER_WRITE OWNER_EXECUTE GROUP_READ GROUP_EXECUTE WORLD_READ WORLD_EXECUTE)

set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_MAINTAINER ${VAREVOR_MAINTAINER})
set(CPACK_DEBIAN_PACKAGE_SECTION utils)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_HOMEPAGE ${VAREVOR_HOMEPAGE})
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_COMPRESSION_TYPE xz)
# The summary line, then the long description; CPack indents the lines and
# marks the empty one the way the control file wants.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION
"pick the best dump of every game in a ROM directory
A source directory of game ROM image files often holds many dumps of one
game whose names differ only in their tags: a region in parentheses, dump
codes in square brackets, words in the title. varevor groups the names into
one set per game, scores every file by point tables for regions, dump codes
and title words and by artwork found in up to eight art directories, picks
the best file of each game and copies it to a destination directory. Source
files are only ever read.

The package holds the Qt desktop program, varevor, and the command line,
varevor-cli, which needs no display.")

include(CPack)
