# Helpers shared by every folder's CMakeLists.txt.
#
# How the builds are made: Each library and program compiles its sources in
# unity batches of eight files (`THUMPKIN_UNITY`, on by default; a library's by
# 32 in the sanitizer builds, which CI builds whole and cold; a test program's
# by 16): a file's compile time is nearly all the standard library's headers, so
# a cold build takes a fraction of the time file by file would. Names in
# anonymous namespaces and file-level statics are therefore unique within their
# folder (a clash may show only in the sanitizer builds' larger batches); the
# window stand-in (`platform/win`), whose call families each keep private
# singletons of the same names, batches in named groups of families whose
# private names differ (its CMakeLists.txt; a file of no group compiles alone).
# The default build type, Release, is -O2 without debug information
# (`BUILD_TYPE=RelWithDebInfo tools/setup.sh` for a build to debug); the
# sanitizer and fuzz builds use -O1 without debug information
# (`-DTHUMPKIN_SANITIZE_DEBUG=ON` adds line tables). The sanitizer builds hold
# the bundle, the command-line host and the tests that load them (tests/vst3,
# tests/tools), so the plug-in runs instrumented as a host loads it (the
# module-unload test, which counts allocations through a malloc of its own, is
# left out there: LeakSanitizer watches the unloads). Programs link with lld
# where it is installed (`THUMPKIN_LLD`; tools/setup.sh installs it), and the
# plain Release build compiles the test programs' own code at -O1 (the libraries
# at -O2). Every build registers each test program with CTest as one test (its
# cases run in one process; a process per case cost many times the tests' own
# time); `-DTHUMPKIN_CTEST_PER_TEST=ON` registers the cases one by one. The
# AddressSanitizer + UndefinedBehaviorSanitizer build (`build-asan/`) is clang's
# and compiles every library once for both its test programs and the fuzz
# targets (the libraries with libFuzzer's coverage instrumentation, the test
# programs' own code without it; the tests link GoogleTest's main, the fuzz
# targets libFuzzer's). ThreadSanitizer can only report a race between threads
# that ran, so its build holds the test programs that start a second thread, in
# a test or in the code they test (a worker, the render pool, a timer, the
# vertical-blank thread), and leaves out those that never do (planes, widgets,
# curves, wavetables, eq, colors, skin, the generator and effect devices: none
# of them calls pthread_create). A program that starts a thread is never left
# out (the file browser's scan brings in presets; the bundle's idle timer and
# render pool bring in vst3 and tools): tests/CMakeLists.txt lists the
# exceptions, and a folder whose code comes to start one leaves the list.

# thumpkin_library(<target> [DEPS <targets/libs>...])
# A static library of every .cpp (and .c) file directly in the calling folder.
# Files are globbed so that adding a source needs no build-file edit.
function(thumpkin_library target)
  cmake_parse_arguments(ARG "" "" "DEPS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS
       ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp ${CMAKE_CURRENT_SOURCE_DIR}/*.c)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_link_libraries(${target} PUBLIC ${ARG_DEPS})
  else()
    add_library(${target} INTERFACE)
    target_link_libraries(${target} INTERFACE ${ARG_DEPS})
  endif()
endfunction()

# Tests never write into the caller's Documents folder (the plug-in makes its
# maker folder there on load): every test, tool runs included, gets one of
# the build's own.
set(THUMPKIN_TEST_ENVIRONMENT "XDG_DOCUMENTS_DIR=${CMAKE_BINARY_DIR}/test-output/documents")

# thumpkin_test(<name> [LIBS <targets>...])
# One GoogleTest program of every .cpp in the calling tests/ folder, built by
# the thumpkin_tests target and registered with CTest as one test: its tests
# run in one process (a process per test cost twenty times the tests' own
# time). One test of a program:
#   build/tests/engine/test_engine --gtest_filter='Suite.Name'
# THUMPKIN_CTEST_PER_TEST=ON registers every test case with CTest instead
# (ctest -R <Suite.Name>; the cases are listed by running each program once
# after it is built).
option(THUMPKIN_CTEST_PER_TEST "Register every test case with CTest (default: one CTest test per program)" OFF)
# COST <seconds>: about how long the program runs in an instrumented build.
# A cold CTest run (CI's: no timings kept from an earlier run) starts the
# programs in the order they were added unless told; the long ones, started
# last, then ran alone on one core at the end of each sanitizer stage.
# With their costs they start first.
function(thumpkin_test name)
  cmake_parse_arguments(ARG "" "COST" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  # A test file is mostly the headers it includes (GoogleTest's and ours,
  # half of its compile time): larger batches parse them fewer times.
  set_target_properties(${name} PROPERTIES UNITY_BUILD_BATCH_SIZE 16)
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE THUMPKIN_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  if(TARGET thumpkin_test_pch)
    target_precompile_headers(${name} REUSE_FROM thumpkin_test_pch)
  endif()
  # No test talks to the caller's display: those that need one start their own.
  if(THUMPKIN_CTEST_PER_TEST)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
      ENVIRONMENT "${THUMPKIN_TEST_ENVIRONMENT}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  else()
    # Instrumented programs run many times slower than the plain ones.
    if(THUMPKIN_SANITIZE)
      set(timeout 3600)
    else()
      set(timeout 900)
    endif()
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT ${timeout}
      ENVIRONMENT "${THUMPKIN_TEST_ENVIRONMENT}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
    if(ARG_COST)
      set_tests_properties(${name} PROPERTIES COST ${ARG_COST})
    endif()
  endif()
  add_dependencies(thumpkin_tests ${name})
endfunction()

# thumpkin_subsystem_libraries(<variable>)
# Sets <variable> to every subsystem library that exists, lowest layer first
# (for programs that link them all: benchmarks, fuzz targets).
function(thumpkin_subsystem_libraries variable)
  set(libs)
  foreach(folder IN LISTS THUMPKIN_FOLDERS)
    string(REPLACE "/" "_" lib "thumpkin_${folder}")
    if(TARGET ${lib})
      list(APPEND libs ${lib})
    endif()
  endforeach()
  set(${variable} ${libs} PARENT_SCOPE)
endfunction()

# The user-interface libraries: the drawing framework, the window layer, the
# plug-in bases, the toolkit, the widgets, the window stand-in and the
# graphics stand-ins.
set(THUMPKIN_UI_LIBRARIES thumpkin_graphics thumpkin_graphics_win thumpkin_host thumpkin_planes thumpkin_widgets
    platform_win platform_kit platform_vk platform_gl)

# thumpkin_forbid_ui_links(<target>)
# Fails the configuration when <target> links a user-interface library,
# directly or through its dependencies' link interfaces. Checked once every
# folder has been added (targets named by a dependency may come later).
function(thumpkin_forbid_ui_links target)
  set_property(GLOBAL APPEND PROPERTY THUMPKIN_FORBIDDEN_LINK_CHECKS ${target})
  set_property(GLOBAL PROPERTY THUMPKIN_FORBIDDEN_LINKS_${target} ${THUMPKIN_UI_LIBRARIES})
endfunction()

function(_thumpkin_link_closure target out)
  set(seen ${${out}})
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue current)
    if(NOT TARGET ${current} OR current IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${current})
    get_target_property(type ${current} TYPE)
    set(deps)
    if(NOT type STREQUAL "INTERFACE_LIBRARY")
      get_target_property(direct ${current} LINK_LIBRARIES)
      if(direct)
        list(APPEND deps ${direct})
      endif()
    endif()
    get_target_property(iface ${current} INTERFACE_LINK_LIBRARIES)
    if(iface)
      list(APPEND deps ${iface})
    endif()
    foreach(dep IN LISTS deps)
      string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" dep "${dep}")
      if(TARGET ${dep})
        list(APPEND queue ${dep})
      endif()
    endforeach()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

function(thumpkin_check_forbidden_links)
  get_property(checks GLOBAL PROPERTY THUMPKIN_FORBIDDEN_LINK_CHECKS)
  foreach(target IN LISTS checks)
    get_property(forbidden GLOBAL PROPERTY THUMPKIN_FORBIDDEN_LINKS_${target})
    set(closure)
    _thumpkin_link_closure(${target} closure)
    foreach(bad IN LISTS forbidden)
      if(bad IN_LIST closure)
        message(FATAL_ERROR "${target} links ${bad}, a user-interface library; it must stay free of them")
      endif()
    endforeach()
  endforeach()
endfunction()
