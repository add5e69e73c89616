# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# cmake -DRUN=DIR -DPROFILE=DIR -DCHANGED=DIR -DNAMES=FILE -P ProfileSync.cmake: after a profile
# run, the count files in RUN replace those in PROFILE that differ, a count file gone from RUN
# goes from PROFILE too, and each object whose counts changed (NAMES lists the objects by their
# paths below the build directory) gets its stamp CHANGED/PATH.changed touched, so that only
# those objects are compiled again. A count file is named by its object's path, each / as #.
file(STRINGS "${NAMES}" names)
foreach(name ${names})
  string(REPLACE "/" "#" file_name "${name}.gcda")
  set(new "${RUN}/${file_name}")
  set(old "${PROFILE}/${file_name}")
  set(stamp "${CHANGED}/${name}.changed")
  set(changed FALSE)
  if(EXISTS "${new}")
    if(NOT EXISTS "${old}")
      set(changed TRUE)
    else()
      file(SHA256 "${new}" new_sum)
      file(SHA256 "${old}" old_sum)
      if(NOT new_sum STREQUAL old_sum)
        set(changed TRUE)
      endif()
    endif()
    if(changed)
      file(COPY_FILE "${new}" "${old}")
    endif()
  elseif(EXISTS "${old}")
    file(REMOVE "${old}")
    set(changed TRUE)
  endif()
  if(changed OR NOT EXISTS "${stamp}")
    file(WRITE "${stamp}" "")
  endif()
endforeach()
