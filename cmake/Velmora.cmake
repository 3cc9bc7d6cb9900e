# Target helpers. A folder's target is named after its path below the repository root,
# with "/" turned into "_": engine/physics -> velmora_engine_physics, alias velmora::engine_physics.
# Each folder lists its sources (SOURCES) and its sub-folders (add_subdirectory), so the structure
# stands in the CMakeLists themselves; the layers test (tests/structure) fails on a .cpp or a
# folder that is not listed. A folder without SOURCES still takes its own *.cpp files while its
# list is being settled (engine/physics, being split on another branch).

set(VELMORA_ROOT ${CMAKE_CURRENT_LIST_DIR}/..)

function(velmora_target_name out)
  file(RELATIVE_PATH rel ${VELMORA_ROOT} ${CMAKE_CURRENT_SOURCE_DIR})
  string(REPLACE "/" "_" name ${rel})
  set(${out} ${name} PARENT_SCOPE)
endfunction()

function(velmora_warnings target)
  if(CMAKE_CXX_COMPILER_ID MATCHES "GNU|Clang")
    target_compile_options(${target} PRIVATE -Wall -Wextra)
    if(VELMORA_WERROR)
      target_compile_options(${target} PRIVATE -Werror)
    endif()
  endif()
endfunction()

# What differs in the browser build lives in thin platform files beside their desktop sibling: a
# listed foo.cpp stands for foo_web.cpp when building with emscripten and that file exists, and a
# *_web.cpp is never compiled anywhere else. So a folder lists its desktop sources only.
function(velmora_web_variants var)
  set(kept "")
  foreach(source IN LISTS ${var})
    if(source MATCHES "_web\\.cpp$")
      continue()  # reached from its desktop sibling (a folder's glob finds both)
    endif()
    get_filename_component(absolute "${source}" ABSOLUTE BASE_DIR ${CMAKE_CURRENT_SOURCE_DIR})
    string(REGEX REPLACE "\\.cpp$" "_web.cpp" web_variant "${absolute}")
    if(EMSCRIPTEN AND EXISTS "${web_variant}")
      list(APPEND kept "${web_variant}")
    else()
      list(APPEND kept "${source}")
    endif()
  endforeach()
  set(${var} ${kept} PARENT_SCOPE)
endfunction()

# The sources of a target: SOURCES when given, else the folder's own *.cpp files; then the
# browser build's variants.
macro(velmora_sources out)
  if(DEFINED ARG_SOURCES)
    set(${out} ${ARG_SOURCES})
  else()
    file(GLOB ${out} CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  endif()
  velmora_web_variants(${out})
endmacro()

# velmora_library([SOURCES ...] [DEPS public deps...] [PRIVATE_DEPS ...]); no sources: headers only.
function(velmora_library)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PRIVATE_DEPS" ${ARGN})
  velmora_target_name(name)
  velmora_sources(cpp_sources)
  if(NOT cpp_sources)
    # A folder of headers only.
    add_library(velmora_${name} INTERFACE)
    add_library(velmora::${name} ALIAS velmora_${name})
    target_include_directories(velmora_${name} INTERFACE ${VELMORA_ROOT})
    target_link_libraries(velmora_${name} INTERFACE ${ARG_DEPS} ${ARG_PRIVATE_DEPS})
    set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY VELMORA_TARGETS velmora_${name})
    return()
  endif()
  add_library(velmora_${name} STATIC ${cpp_sources})
  add_library(velmora::${name} ALIAS velmora_${name})
  target_include_directories(velmora_${name} PUBLIC ${VELMORA_ROOT})
  target_link_libraries(velmora_${name} PUBLIC ${ARG_DEPS} PRIVATE ${ARG_PRIVATE_DEPS})
  if(VELMORA_FUZZ)
    # Coverage for libFuzzer's guidance in every library a fuzz target may reach (see the top
    # CMakeLists.txt); the sanitizer runtime supplies the callbacks to programs without libFuzzer.
    target_compile_options(velmora_${name} PRIVATE -fsanitize-coverage=inline-8bit-counters,trace-cmp)
  endif()
  velmora_warnings(velmora_${name})
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY VELMORA_TARGETS velmora_${name})
endfunction()

# velmora_test([SOURCES ...] [DEPS ...] [LABELS ...]): one GoogleTest binary per test folder, each
# test a CTest case.
function(velmora_test)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;LABELS" ${ARGN})
  velmora_target_name(name)
  velmora_sources(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(velmora_${name} ${sources})
  target_link_libraries(velmora_${name} PRIVATE ${ARG_DEPS} GTest::gmock GTest::gtest_main Threads::Threads)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY VELMORA_TARGETS velmora_${name})
  target_include_directories(velmora_${name} PRIVATE ${VELMORA_ROOT})
  target_compile_definitions(velmora_${name} PRIVATE
    VELMORA_SOURCE_DIR="${VELMORA_ROOT}" VELMORA_BINARY_DIR="${CMAKE_BINARY_DIR}")
  velmora_warnings(velmora_${name})
  # The tests' scratch files (GoogleTest's TempDir) live in the build folder: two builds' suites
  # running at once (debug and asan, two checkouts) never share a fixed name under /tmp.
  file(MAKE_DIRECTORY ${CMAKE_BINARY_DIR}/test-tmp)
  set(properties ENVIRONMENT "TEST_TMPDIR=${CMAKE_BINARY_DIR}/test-tmp/")
  if(ARG_LABELS)
    list(APPEND properties LABELS "${ARG_LABELS}")
  endif()
  gtest_discover_tests(velmora_${name} DISCOVERY_MODE PRE_TEST DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_CURRENT_BINARY_DIR} PROPERTIES ${properties})
endfunction()

# velmora_bench([SOURCES ...] [DEPS ...]): a Google Benchmark binary, not part of the test suite.
function(velmora_bench)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  velmora_target_name(name)
  velmora_sources(sources)
  if(NOT sources)
    return()
  endif()
  add_executable(velmora_${name} ${sources})
  target_link_libraries(velmora_${name} PRIVATE ${ARG_DEPS} benchmark::benchmark_main)
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY VELMORA_TARGETS velmora_${name})
  target_include_directories(velmora_${name} PRIVATE ${VELMORA_ROOT})
  target_compile_definitions(velmora_${name} PRIVATE VELMORA_SOURCE_DIR="${VELMORA_ROOT}")
  velmora_warnings(velmora_${name})
endfunction()

# velmora_fuzz(<target> SOURCES ... DEPS ... [RUNS n]): a fuzz target defining LLVMFuzzerTestOneInput.
# With VELMORA_FUZZ (clang preset "fuzz") it is a real libFuzzer binary; otherwise it is linked with a
# small driver that feeds a fixed number of seeded pseudo-random inputs. Either way the suite runs it
# over its seed corpus, the folder corpus/<target>/ beside its CMakeLists.txt (required), then for a
# short fixed number of inputs (RUNS, default 2000; MAX_LEN bytes each, default 4096), so CI stays
# quick. libFuzzer writes the inputs
# it finds into a folder of the build, never into the tree.
function(velmora_fuzz target)
  cmake_parse_arguments(ARG "" "RUNS;MAX_LEN" "SOURCES;DEPS" ${ARGN})
  if(NOT ARG_MAX_LEN)
    set(ARG_MAX_LEN 4096)
  endif()
  set(corpus ${CMAKE_CURRENT_SOURCE_DIR}/corpus/${target})
  if(NOT IS_DIRECTORY ${corpus})
    message(FATAL_ERROR "fuzz target ${target} has no seed corpus at ${corpus}")
  endif()
  set(found ${CMAKE_CURRENT_BINARY_DIR}/${target}_found)
  file(MAKE_DIRECTORY ${found})
  if(NOT ARG_RUNS)
    set(ARG_RUNS 2000)
  endif()
  if(VELMORA_FUZZ)
    add_executable(${target} ${ARG_SOURCES})
    # No PC tables: the libraries carry counters without them (see velmora_library), and libFuzzer
    # refuses tables that cover only part of the counters.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined
                                             -fno-sanitize-coverage=pc-table)
    target_link_options(${target} PRIVATE -fsanitize=fuzzer,address,undefined)
  else()
    add_executable(${target} ${ARG_SOURCES} ${VELMORA_ROOT}/cmake/fuzz_driver.cpp)
  endif()
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_include_directories(${target} PRIVATE ${VELMORA_ROOT})
  target_compile_definitions(${target} PRIVATE VELMORA_SOURCE_DIR="${VELMORA_ROOT}")
  velmora_warnings(${target})
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY VELMORA_TARGETS ${target})
  if(VELMORA_TESTS)
    add_test(NAME fuzz.${target}
             COMMAND ${target} -runs=${ARG_RUNS} -seed=1 -max_len=${ARG_MAX_LEN} ${found} ${corpus})
    set_tests_properties(fuzz.${target} PROPERTIES LABELS fuzz)
  endif()
endfunction()

# velmora_executable(<name> SOURCES ... DEPS ...)
function(velmora_executable target)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  velmora_web_variants(ARG_SOURCES)
  add_executable(${target} ${ARG_SOURCES})
  target_link_libraries(${target} PRIVATE ${ARG_DEPS})
  target_include_directories(${target} PRIVATE ${VELMORA_ROOT})
  target_compile_definitions(${target} PRIVATE VELMORA_SOURCE_DIR="${VELMORA_ROOT}")
  velmora_warnings(${target})
  set_property(DIRECTORY ${CMAKE_SOURCE_DIR} APPEND PROPERTY VELMORA_TARGETS ${target})
endfunction()
