# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Installation and Debian packaging, laid out the way Debian installs its chess engines:
# the two programs (valmo and valmo-uci) in <prefix>/games, their manual pages in section 6, and its documentation (the
# README with its guides in doc/, an example polyglot.ini for xboard users, the copyright
# file and the changelog) in <prefix>/share/doc/valmo. Manual pages, README, guides and
# changelog are installed
# gzip-compressed, as Debian ships them; the copyright file is not compressed.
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

install(TARGETS valmo valmo-uci RUNTIME DESTINATION ${CMAKE_INSTALL_BINDIR})
# What depends on the prefix of the install itself (cmake --install --prefix, /usr under
# cpack) is done at install time, in cmake/InstallSteps.cmake: polyglot.ini names the engine
# installed with it, and the stripped programs lose their .comment sections too.
install(CODE "
  set(valmo_bindir [[${CMAKE_INSTALL_BINDIR}]])
  set(valmo_docdir [[${CMAKE_INSTALL_DOCDIR}]])
  set(valmo_strip [[${CMAKE_STRIP}]])
  set(valmo_polyglot_ini [[${CMAKE_CURRENT_SOURCE_DIR}/doc/polyglot.ini]])
  set(valmo_install_staging [[${CMAKE_CURRENT_BINARY_DIR}/install-staging]])
  include([[${CMAKE_CURRENT_SOURCE_DIR}/cmake/InstallSteps.cmake]])")

# Compressed copies are made at build time; without gzip the plain files are installed.
find_program(VALMO_GZIP gzip)
set(valmo_man_page ${CMAKE_CURRENT_SOURCE_DIR}/doc/valmo.6)
set(valmo_uci_man_page ${CMAKE_CURRENT_SOURCE_DIR}/doc/valmo-uci.6)
set(valmo_readme ${CMAKE_CURRENT_SOURCE_DIR}/README.md)
set(valmo_changelog ${CMAKE_CURRENT_SOURCE_DIR}/doc/changelog)
# The guides the README points to (doc/*.md), in doc/ beside it, so that its links hold.
file(GLOB valmo_guides CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/doc/*.md)
if(VALMO_GZIP)
  set(valmo_doc_dir ${CMAKE_CURRENT_BINARY_DIR}/doc)
  # -n keeps name and time stamp out of the archive, so the package content is reproducible.
  add_custom_command(
    OUTPUT ${valmo_doc_dir}/valmo.6.gz ${valmo_doc_dir}/valmo-uci.6.gz ${valmo_doc_dir}/README.md.gz
           ${valmo_doc_dir}/changelog.gz
    COMMAND ${CMAKE_COMMAND} -E make_directory ${valmo_doc_dir}
    COMMAND ${VALMO_GZIP} -9n -c ${valmo_man_page} > ${valmo_doc_dir}/valmo.6.gz
    COMMAND ${VALMO_GZIP} -9n -c ${valmo_uci_man_page} > ${valmo_doc_dir}/valmo-uci.6.gz
    COMMAND ${VALMO_GZIP} -9n -c ${valmo_readme} > ${valmo_doc_dir}/README.md.gz
    COMMAND ${VALMO_GZIP} -9n -c ${valmo_changelog} > ${valmo_doc_dir}/changelog.gz
    DEPENDS ${valmo_man_page} ${valmo_uci_man_page} ${valmo_readme} ${valmo_changelog}
    COMMENT "Compressing the manual pages, the README and the changelog"
    VERBATIM)
  set(valmo_guides_gz)
  foreach(guide IN LISTS valmo_guides)
    get_filename_component(guide_name ${guide} NAME)
    add_custom_command(
      OUTPUT ${valmo_doc_dir}/guides/${guide_name}.gz
      COMMAND ${CMAKE_COMMAND} -E make_directory ${valmo_doc_dir}/guides
      COMMAND ${VALMO_GZIP} -9n -c ${guide} > ${valmo_doc_dir}/guides/${guide_name}.gz
      DEPENDS ${guide}
      VERBATIM)
    list(APPEND valmo_guides_gz ${valmo_doc_dir}/guides/${guide_name}.gz)
  endforeach()
  add_custom_target(valmo_docs ALL
                    DEPENDS ${valmo_doc_dir}/valmo.6.gz ${valmo_doc_dir}/valmo-uci.6.gz ${valmo_doc_dir}/README.md.gz
                            ${valmo_doc_dir}/changelog.gz ${valmo_guides_gz})
  set(valmo_man_page ${valmo_doc_dir}/valmo.6.gz)
  set(valmo_uci_man_page ${valmo_doc_dir}/valmo-uci.6.gz)
  set(valmo_readme ${valmo_doc_dir}/README.md.gz)
  set(valmo_changelog ${valmo_doc_dir}/changelog.gz)
  set(valmo_guides ${valmo_guides_gz})
endif()

install(FILES ${valmo_man_page} ${valmo_uci_man_page} DESTINATION ${CMAKE_INSTALL_MANDIR}/man6)
# The changelog is in Debian's format, the copyright file in its machine-readable format:
# both are what a Debian package carries in its documentation directory.
install(FILES ${valmo_readme} ${valmo_changelog} ${CMAKE_CURRENT_SOURCE_DIR}/doc/copyright
        DESTINATION ${CMAKE_INSTALL_DOCDIR})
install(FILES ${valmo_guides} DESTINATION ${CMAKE_INSTALL_DOCDIR}/doc)

# The .deb: the same install rules, below /usr.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME valmo)
set(CPACK_PACKAGE_VENDOR "Tarmil Quent")
# The Maintainer field needs a name and a mail address; the address here is a placeholder
# until the project has one (doc/changelog and doc/copyright carry the same one). Build trees
# configured before kept the bare name in their cache: that old default is replaced.
set(valmo_contact "Tarmil Quent <valmo@example.org>")
if("$CACHE{VALMO_PACKAGE_CONTACT}" STREQUAL "Tarmil Quent")
  set(VALMO_PACKAGE_CONTACT "${valmo_contact}" CACHE STRING "Maintainer field of the .deb" FORCE)
endif()
set(VALMO_PACKAGE_CONTACT "${valmo_contact}" CACHE STRING "Maintainer field of the .deb")
set(CPACK_PACKAGE_CONTACT "${VALMO_PACKAGE_CONTACT}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY "UCI chess engine")
# The summary above becomes the first line of the package description.
set(CPACK_DEBIAN_PACKAGE_DESCRIPTION [=[
Valmo is a chess engine: a console program without a user interface of its
own. A chess GUI or a tournament manager starts it and drives it in the UCI
protocol. It searches single-threaded with iterative-deepening alpha-beta on
bitboards, with a transposition table of 1 to 1024 MB.

The package holds two programs over the same engine: valmo, which speaks the
engine's own form of the protocol, and valmo-uci, which speaks its common form
for GUIs and libraries that need it (Scid, ChessX, node-uci).

xboard users put polyglot in front of it; an example polyglot.ini is in
/usr/share/doc/valmo.]=])
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_PRIORITY optional)
set(CPACK_DEBIAN_PACKAGE_SUGGESTS "polyglot, xboard | scid")
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_STRIP_FILES ON)
# The engine links only the C library (and, on i386, libgcc_s), needing symbols up to
# GLIBC_2.34; the written-out lists below name those and nothing else.
if(CMAKE_SIZEOF_VOID_P EQUAL 4)
  # The -m32 build on an x86-64 host: the package is for i386 systems, whose libraries
  # this host does not have as packages, so the dependencies are written out.
  set(CPACK_DEBIAN_PACKAGE_ARCHITECTURE i386)
  set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34), libgcc-s1 (>= 3.4)")
else()
  find_program(VALMO_DPKG_SHLIBDEPS dpkg-shlibdeps)
  if(VALMO_DPKG_SHLIBDEPS)
    set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
  else()
    set(CPACK_DEBIAN_PACKAGE_DEPENDS "libc6 (>= 2.34)")
  endif()
endif()
set(CPACK_SOURCE_GENERATOR TGZ)
set(CPACK_SOURCE_IGNORE_FILES "/\\\\.git/" "/build[^/]*/" "_TEST_DEEPENING\\\\.txt$")
include(CPack)
