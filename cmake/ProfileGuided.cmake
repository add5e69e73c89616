# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Profile-guided optimisation (GCC): a first build of valmo-bench with the same flags and
# counters added, under profile-training/, searches the bench positions to depth 7 and leaves
# its counts in profile-run/; the engine core and valmo-bench of this build are then compiled
# with them. The training build is brought up to date on every build; when its bench changed,
# the counts are taken again.
#
# The counts are kept in profile/, one file for each object, and a new run replaces only the
# files whose counts changed, each with a stamp of its own (under profile-changed/, at the
# object's path) on which only that object depends. An edit to one source that leaves the
# search's tree as it was therefore compiles that source twice (for training and here) and, of
# the others, only those whose counts moved: the search's tree is fixed, but the clock readings of the iterations and
# the line input and output count differently from run to run.
#
# Both builds name their count files relative to their own build directory
# (-fprofile-prefix-path), so the files of one match the objects of the other. Code the bench
# does not run (the protocol's less common commands) is optimised as without a profile
# (-fprofile-partial-training), and a source whose object the bench does not link has no count
# file, which is no error.

include(ExternalProject)

set(valmo_profile_dir ${CMAKE_BINARY_DIR}/profile)
set(valmo_profile_run_dir ${CMAKE_BINARY_DIR}/profile-run)
set(valmo_profile_changed_dir ${CMAKE_BINARY_DIR}/profile-changed)
set(valmo_profile_names ${CMAKE_BINARY_DIR}/profile-objects.txt)
set(valmo_training_dir ${CMAKE_BINARY_DIR}/profile-training)
set(valmo_training_bench ${valmo_training_dir}/valmo-bench)
set(valmo_profile_stamp ${valmo_profile_dir}/taken)

# A make build hands its job slots down to the training build's make.
if(CMAKE_GENERATOR MATCHES "Makefiles")
  set(valmo_training_build $(MAKE) valmo-bench)
else()
  set(valmo_training_build ${CMAKE_COMMAND} --build ${valmo_training_dir} --target valmo-bench)
endif()

ExternalProject_Add(valmo_profile_training
  SOURCE_DIR ${PROJECT_SOURCE_DIR}
  BINARY_DIR ${valmo_training_dir}
  CMAKE_ARGS
    -DCMAKE_BUILD_TYPE=${CMAKE_BUILD_TYPE}
    -DCMAKE_CXX_COMPILER=${CMAKE_CXX_COMPILER}
    "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} -fprofile-generate=${valmo_profile_run_dir} -fprofile-prefix-path=${valmo_training_dir}"
    "-DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS} -fprofile-generate=${valmo_profile_run_dir}"
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${CMAKE_INTERPROCEDURAL_OPTIMIZATION}
    -DVALMO_WERROR=${VALMO_WERROR}
    -DVALMO_TESTS=OFF
    -DVALMO_PGO=OFF
  BUILD_COMMAND ${valmo_training_build}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${valmo_training_bench}
  INSTALL_COMMAND ""
  TEST_COMMAND "")

# The objects that read counts, by their path below the build directory, and their stamps;
# filled in by valmo_use_profile below before the rule that takes the counts is written.
set(valmo_profile_objects "")
set(valmo_profile_changed "")

function(valmo_use_profile target)
  target_compile_options(${target} PRIVATE -fprofile-use=${valmo_profile_dir} -fprofile-partial-training
                                           -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
  add_dependencies(${target} valmo_profile)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  get_target_property(binary_dir ${target} BINARY_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE absolute)
    # The object's path below the build directory, without .o; its count file is named by it.
    cmake_path(RELATIVE_PATH absolute BASE_DIRECTORY ${source_dir} OUTPUT_VARIABLE relative)
    cmake_path(RELATIVE_PATH binary_dir BASE_DIRECTORY ${CMAKE_BINARY_DIR} OUTPUT_VARIABLE object_dir)
    set(name "${object_dir}/CMakeFiles/${target}.dir/${relative}")
    cmake_path(NORMAL_PATH name)
    set(changed "${valmo_profile_changed_dir}/${name}.changed")
    if(NOT EXISTS "${changed}")
      file(WRITE "${changed}" "")
    endif()
    set_property(SOURCE ${absolute} DIRECTORY ${source_dir} APPEND PROPERTY OBJECT_DEPENDS "${changed}")
    list(APPEND valmo_profile_objects "${name}")
    list(APPEND valmo_profile_changed "${changed}")
  endforeach()
  set(valmo_profile_objects "${valmo_profile_objects}" PARENT_SCOPE)
  set(valmo_profile_changed "${valmo_profile_changed}" PARENT_SCOPE)
endfunction()

file(MAKE_DIRECTORY ${valmo_profile_dir})
valmo_use_profile(valmo_core)
valmo_use_profile(valmo-bench)
string(REPLACE ";" "\n" names "${valmo_profile_objects}")
file(CONFIGURE OUTPUT ${valmo_profile_names} CONTENT "${names}\n")

# Counts accumulate in an existing file, so each run starts from an empty directory; the
# counts that changed then move into profile/ (cmake/ProfileSync.cmake).
add_custom_command(OUTPUT ${valmo_profile_stamp}
  BYPRODUCTS ${valmo_profile_changed}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${valmo_profile_run_dir}
  COMMAND sh -c "exec \"$0\" 7 > \"$1\"" ${valmo_training_bench} ${valmo_training_dir}/bench.txt
  COMMAND ${CMAKE_COMMAND} -DRUN=${valmo_profile_run_dir} -DPROFILE=${valmo_profile_dir}
          -DCHANGED=${valmo_profile_changed_dir} -DNAMES=${valmo_profile_names}
          -P ${PROJECT_SOURCE_DIR}/cmake/ProfileSync.cmake
  COMMAND ${CMAKE_COMMAND} -E touch ${valmo_profile_stamp}
  DEPENDS valmo_profile_training ${valmo_training_bench} ${PROJECT_SOURCE_DIR}/cmake/ProfileSync.cmake
  COMMENT "Taking the profile: valmo-bench 7 in the training build"
  VERBATIM)
add_custom_target(valmo_profile DEPENDS ${valmo_profile_stamp})
