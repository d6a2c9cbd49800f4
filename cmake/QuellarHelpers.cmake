# Warning flags for one target; warnings become errors with QUELLAR_WERROR (set when CI=true).
function(quellar_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Wpedantic -Wnon-virtual-dtor)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ 12 reports false stringop/restrict overflows inside std::vector and std::string at -O2.
    target_compile_options(${target} PRIVATE -Wshadow=local -Wno-stringop-overflow -Wno-restrict)
  endif()
  if(QUELLAR_WERROR)
    target_compile_options(${target} PRIVATE -Werror)
  endif()
endfunction()

# Unity builds: a target's sources are compiled a batch at a time, each batch as one file, which
# saves parsing the same headers again and again and compiling the same inline code in every object.
# The files of one batch share one translation unit, so the names in their anonymous namespaces must
# differ; a file that can not be made to fit is left out with the source property
# SKIP_UNITY_BUILD_INCLUSION (set with TARGET_DIRECTORY <library>). QUELLAR_UNITY_BUILD=OFF compiles
# every file on its own.
function(_quellar_unity_common target)
  if(CMAKE_CXX_COMPILER_ID STREQUAL "GNU")
    # g++ takes the batched files for headers and warns of every type there that uses an anonymous
    # namespace, which a source file may.
    target_compile_options(${target} PRIVATE -Wno-subobject-linkage)
  endif()
endfunction()

# <target>'s sources <batch> at a time in the order listed (0: all of them as one).
function(quellar_unity target batch)
  if(NOT QUELLAR_UNITY_BUILD)
    return()
  endif()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_BATCH_SIZE ${batch})
  _quellar_unity_common(${target})
endfunction()

# A layer's sources batched by folder (engine/render, game/run, ...; a folder's subfolders count as
# the folder), up to <batch> files of one folder at a time in the order listed. A file added to one
# folder only changes that folder's batches. Called once all the folders have added their sources.
function(quellar_unity_by_folder target batch)
  if(NOT QUELLAR_UNITY_BUILD)
    return()
  endif()
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY "${target_dir}" NORMALIZE OUTPUT_VARIABLE path)
    get_source_file_property(skip "${path}" TARGET_DIRECTORY ${target} SKIP_UNITY_BUILD_INCLUSION)
    if(skip)
      continue()
    endif()
    file(RELATIVE_PATH relative "${CMAKE_SOURCE_DIR}" "${path}")
    string(REGEX MATCH "^[^/]+/[^/]+/" folder "${relative}")
    if(NOT folder)
      string(REGEX MATCH "^[^/]+/" folder "${relative}")
    endif()
    string(MAKE_C_IDENTIFIER "${folder}" key)
    if(NOT DEFINED count_${key})
      set(count_${key} 0)
    endif()
    math(EXPR part "${count_${key}} / ${batch}")
    math(EXPR count_${key} "${count_${key}} + 1")
    set_source_files_properties("${path}" TARGET_DIRECTORY ${target} PROPERTIES UNITY_GROUP "${key}${part}")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
  _quellar_unity_common(${target})
endfunction()

# Adds every folder under <dir> (itself included) that holds a CMakeLists.txt, so that parallel work on
# separate folders never touches a shared list. No CMakeLists.txt calls add_subdirectory() itself.
function(quellar_add_subdirectories dir)
  file(GLOB_RECURSE lists CONFIGURE_DEPENDS
       RELATIVE ${CMAKE_SOURCE_DIR} ${CMAKE_SOURCE_DIR}/${dir}/CMakeLists.txt ${CMAKE_SOURCE_DIR}/${dir}/*/CMakeLists.txt)
  list(REMOVE_DUPLICATES lists)
  list(SORT lists)
  foreach(l IN LISTS lists)
    get_filename_component(d ${l} DIRECTORY)
    add_subdirectory(${CMAKE_SOURCE_DIR}/${d} ${CMAKE_BINARY_DIR}/${d})
  endforeach()
endfunction()

# A GoogleTest executable registered with ctest. Usage:
#   quellar_test(NAME name SOURCES a.cpp b.cpp LIBS quellar_game [LABELS x])
function(quellar_test)
  cmake_parse_arguments(T "" "NAME" "SOURCES;LIBS;LABELS" ${ARGN})
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} quellar_test_main GTest::gtest GTest::gmock)
  quellar_warnings(${T_NAME})
  # Test code is mostly test bodies the optimiser would spend its time on for nothing; the game's own
  # code it drives is in the libraries, built as shipped (the sanitizer tree runs the tests at -O0 too).
  target_compile_options(${T_NAME} PRIVATE $<$<CONFIG:RelWithDebInfo,Release>:-O0>)
  target_compile_definitions(${T_NAME} PRIVATE QUELLAR_TEST_DATA_DIR="${CMAKE_CURRENT_SOURCE_DIR}")
  # A test program's files are small and include much the same: all of them in one batch.
  quellar_unity(${T_NAME} 0)
  set(extra)
  if(QUELLAR_TEST_ENVIRONMENT)
    set(extra ENVIRONMENT "${QUELLAR_TEST_ENVIRONMENT}")
  endif()
  gtest_discover_tests(${T_NAME} DISCOVERY_TIMEOUT 60 PROPERTIES LABELS "${T_LABELS}" ${extra})
endfunction()
