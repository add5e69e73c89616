# SPDX-License-Identifier: GPL-3.0-or-later
# Copyright (C) 2026 the Valmo developers
# Profile-guided optimisation (GCC): a first build of valmo-bench with the same flags and
# counters added, under profile-training/, searches the bench positions to depth 7 and leaves
# its counts in profile/; the engine core and valmo-bench of this build are then compiled with
# them. The training build is brought up to date on every build; when its bench changed, the
# counts are taken again and every object that reads them is compiled again.
#
# Both builds name their count files relative to their own build directory
# (-fprofile-prefix-path), so the files of one match the objects of the other. Code the bench
# does not run (the protocol's less common commands) is optimised as without a profile
# (-fprofile-partial-training), and a source whose object the bench does not link has no count
# file, which is no error.

include(ExternalProject)

set(valmo_profile_dir ${CMAKE_BINARY_DIR}/profile)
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
    "-DCMAKE_CXX_FLAGS=${CMAKE_CXX_FLAGS} -fprofile-generate=${valmo_profile_dir} -fprofile-prefix-path=${valmo_training_dir}"
    "-DCMAKE_CXX_FLAGS_RELEASE=${CMAKE_CXX_FLAGS_RELEASE}"
    "-DCMAKE_EXE_LINKER_FLAGS=${CMAKE_EXE_LINKER_FLAGS} -fprofile-generate=${valmo_profile_dir}"
    -DCMAKE_INTERPROCEDURAL_OPTIMIZATION=${CMAKE_INTERPROCEDURAL_OPTIMIZATION}
    -DVALMO_WERROR=${VALMO_WERROR}
    -DVALMO_TESTS=OFF
    -DVALMO_PGO=OFF
  BUILD_COMMAND ${valmo_training_build}
  BUILD_ALWAYS ON
  BUILD_BYPRODUCTS ${valmo_training_bench}
  INSTALL_COMMAND ""
  TEST_COMMAND "")

# Counts from an older bench would not match the new code: they go before the run.
add_custom_command(OUTPUT ${valmo_profile_stamp}
  COMMAND ${CMAKE_COMMAND} -E rm -rf ${valmo_profile_dir}
  COMMAND sh -c "exec \"$0\" 7 > \"$1\"" ${valmo_training_bench} ${valmo_training_dir}/bench.txt
  COMMAND ${CMAKE_COMMAND} -E touch ${valmo_profile_stamp}
  DEPENDS valmo_profile_training ${valmo_training_bench}
  COMMENT "Taking the profile: valmo-bench 7 in the training build"
  VERBATIM)
add_custom_target(valmo_profile DEPENDS ${valmo_profile_stamp})

function(valmo_use_profile target)
  target_compile_options(${target} PRIVATE -fprofile-use=${valmo_profile_dir} -fprofile-partial-training
                                           -fprofile-prefix-path=${CMAKE_BINARY_DIR} -Wno-missing-profile)
  add_dependencies(${target} valmo_profile)
  get_target_property(sources ${target} SOURCES)
  get_target_property(source_dir ${target} SOURCE_DIR)
  foreach(source ${sources})
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${source_dir})
    set_property(SOURCE ${source} DIRECTORY ${source_dir} APPEND PROPERTY OBJECT_DEPENDS ${valmo_profile_stamp})
  endforeach()
endfunction()

valmo_use_profile(valmo_core)
valmo_use_profile(valmo-bench)
