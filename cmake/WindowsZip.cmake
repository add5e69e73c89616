# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# The Windows download: valmo-<version>-windows-x86_64.zip with the two programs (stripped),
# the README, the guides it points to (doc/*.md, in doc/ beside it, so that its links hold)
# and the licence, in one folder of that name.
#
#   cmake --build --preset windows --target windows-zip     # build-windows/valmo-<version>-windows-x86_64.zip
set(valmo_zip_name valmo-${PROJECT_VERSION}-windows-x86_64)
set(valmo_zip_dir ${CMAKE_BINARY_DIR}/zip/${valmo_zip_name})
file(GLOB valmo_zip_guides CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/doc/*.md)
add_custom_target(windows-zip
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${CMAKE_BINARY_DIR}/zip
  COMMAND ${CMAKE_COMMAND} -E make_directory ${valmo_zip_dir}/doc
  COMMAND ${CMAKE_STRIP} -o ${valmo_zip_dir}/valmo.exe $<TARGET_FILE:valmo>
  COMMAND ${CMAKE_STRIP} -o ${valmo_zip_dir}/valmo-uci.exe $<TARGET_FILE:valmo-uci>
  COMMAND ${CMAKE_COMMAND} -E copy ${CMAKE_SOURCE_DIR}/README.md ${CMAKE_SOURCE_DIR}/LICENSE ${valmo_zip_dir}
  COMMAND ${CMAKE_COMMAND} -E copy ${valmo_zip_guides} ${valmo_zip_dir}/doc
  COMMAND ${CMAKE_COMMAND} -E rm -f ${CMAKE_BINARY_DIR}/${valmo_zip_name}.zip
  COMMAND ${CMAKE_COMMAND} -E chdir ${CMAKE_BINARY_DIR}/zip
          ${CMAKE_COMMAND} -E tar cf ${CMAKE_BINARY_DIR}/${valmo_zip_name}.zip --format=zip ${valmo_zip_name}
  DEPENDS valmo valmo-uci
  COMMENT "Packing ${valmo_zip_name}.zip"
  VERBATIM)
