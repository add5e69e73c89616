# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Installation and Debian packaging, laid out the way Debian installs its chess engines:
# the engine in <prefix>/games, its manual page in section 6, and its documentation (the
# README and an example polyglot.ini for xboard users) in <prefix>/share/doc/valmo.
# Manual page and README are installed gzip-compressed, as Debian ships them.
#
#   cmake --install build --prefix /usr/local     # /usr/local/games/valmo
#   cpack --config build/CPackConfig.cmake        # valmo_<version>_<arch>.deb, prefix /usr

# The engine goes to games/ rather than bin/. A cached "bin" that GNUInstallDirs chose on its
# own (GoogleTest includes it too, so earlier configurations of a build tree have one) is
# replaced once; a directory the user gave is kept.
if(NOT VALMO_INSTALL_BINDIR_CHOSEN)
  get_property(valmo_bindir_doc CACHE CMAKE_INSTALL_BINDIR PROPERTY HELPSTRING)
  if(NOT DEFINED CACHE{CMAKE_INSTALL_BINDIR}
     OR ("$CACHE{CMAKE_INSTALL_BINDIR}" STREQUAL "bin" AND valmo_bindir_doc STREQUAL "User executables (bin)"))
    set(CMAKE_INSTALL_BINDIR games CACHE PATH "Engine (games)" FORCE)
  endif()
  set(VALMO_INSTALL_BINDIR_CHOSEN ON CACHE INTERNAL "")
endif()
include(GNUInstallDirs)

install(TARGETS valmo RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})

# Compressed copies are made at build time; without gzip the plain files are installed.
find_program(VALMO_GZIP gzip)
set(valmo_man_page ${CMAKE_CURRENT_SOURCE_DIR}/doc/valmo.6)
set(valmo_readme ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
if(VALMO_GZIP)
  set(valmo_doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
  # -n keeps name and time stamp out of the archive, so the package content is reproducible.
  add_custom_command(
    OUTPUT ${valmo_doc_dir}/valmo.6.gz ${valmo_doc_dir}/README.md.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${valmo_doc_dir}
    COMMAND ${VALMO_GZIP} -9n -c ${valmo_man_page} > ${valmo_doc_dir}/valmo.6.gz
    COMMAND ${VALMO_GZIP} -9n -c ${valmo_readme} > ${valmo_doc_dir}/README.md.gz
    DEPENDS ${valmo_man_page} ${valmo_readme}
    COMMENT "Compressing the manual page and the README"
    VERBATIM)
  add_custom_target(valmo_docs ALL DEPENDS ${valmo_doc_dir}/valmo.6.gz ${valmo_doc_dir}/README.md.gz)
  set(valmo_man_page ${valmo_doc_dir}/valmo.6.gz)
  set(valmo_readme ${valmo_doc_dir}/README.md.gz)
endif()

install(FILES ${valmo_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
install(FILES ${valmo_readme} ${CMAKE_CURRENT_SOURCE_DIR}/doc/polyglot.ini
        DESTINATION ${CMAKE_INSTALL_DOCDIR})

# The .deb: the same install rules, below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valmo)
set(CPACK_PACKAGE_VENDOR "Tarmil Quent")
set(VALMO_PACKAGE_CONTACT "Tarmil Quent" CACHE STRING "Maintainer field of the .deb")
set(CPACK_PACKAGE_CONTACT "${VALMO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine")
# The summary above becomes the first line of the package description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Valmo is a chess engine: a console program without a user interface of its
own. A chess GUI or a tournament manager starts it and drives it in the UCI
protocol. It searches single-threaded with iterative-deepening alpha-beta on
bitboards, with a transposition table of 1 to 1024 MB.

xboard users put polyglot in front of it; an example polyglot.ini is in
/usr/share/doc/valmo.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "polyglot, xboard | scid")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The -m32 build on an x86-64 host: the package is for i386 systems, whose libraries
  # this host does not have as packages, so the dependencies are written out.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.4), libstdc++6 (>= 12)")
else()
  find_program(VALMO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(VALMO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.4), libstdc++6 (>= 12)")
  endif()
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "_TEST_DEEPENING\\\\.txt$")
include(CPack)
