# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The install-time part of the install rules, included by the install script once the programs
# are in place. It needs the prefix of this very install, which "cmake --install --prefix" can
# change after configuration and which cpack sets to /usr (with DESTDIR pointing at its
# staging directory). Install.cmake sets valmo_bindir, valmo_docdir (relative to the prefix,
# or absolute), valmo_strip, valmo_polyglot_ini (the template) and valmo_install_staging.

foreach(dir bindir docdir)
  if(IS_ABSOLUTE "${valmo_${dir}}")
    set(valmo_${dir}_full "${valmo_${dir}}")
  else()
    set(valmo_${dir}_full "${CMAKE_INSTALL_PREFIX}/${valmo_${dir}}")
  endif()
  cmake_path(NORMAL_PATH valmo_${dir}_full)
  string(REGEX REPLACE "(.)/$" "\\1" valmo_${dir}_full "${valmo_${dir}_full}")
endforeach()
set(valmo_engine "${valmo_bindir_full}/valmo")

# A stripped install (cpack, or cmake --install --strip) also drops the compilers' version
# strings in .comment, as Debian strips its own packages.
if(CMAKE_INSTALL_DO_STRIP AND valmo_strip)
  foreach(valmo_program "${valmo_engine}" "${valmo_bindir_full}/valmo-uci")
    execute_process(COMMAND "${valmo_strip}" --remove-section=.comment "$ENV{DESTDIR}${valmo_program}"
                    RESULT_VARIABLE valmo_status)
    if(NOT valmo_status EQUAL 0)
      message(FATAL_ERROR "could not remove the .comment section of $ENV{DESTDIR}${valmo_program}")
    endif()
  endforeach()
endif()

# polyglot.ini starts the engine it was installed with. The template in the source tree is the
# one for the Debian package, /usr/games/valmo; its comment names the installed copy too.
file(READ "${valmo_polyglot_ini}" valmo_ini)
string(REGEX REPLACE "(^|\n)EngineCommand *=[^\n]*" "\\1EngineCommand = ${valmo_engine}"
       valmo_ini "${valmo_ini}")
string(REPLACE "/usr/share/doc/valmo/polyglot.ini" "${valmo_docdir_full}/polyglot.ini"
       valmo_ini "${valmo_ini}")
string(FIND "${valmo_ini}" "\nEngineCommand = ${valmo_engine}\n" valmo_found)
if(valmo_found EQUAL -1)
  message(FATAL_ERROR "${valmo_polyglot_ini} has no EngineCommand line to set")
endif()
file(WRITE "${valmo_install_staging}/polyglot.ini" "${valmo_ini}")
file(INSTALL DESTINATION "${valmo_docdir_full}" TYPE FILE FILES "${valmo_install_staging}/polyglot.ini")
