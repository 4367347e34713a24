# Helpers shared by every folder's CMakeLists.txt.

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
# One GoogleTest program of every .cpp in the calling tests/ folder, registered
# with CTest test by test and built by the thumpkin_tests target.
function(thumpkin_test name)
  cmake_parse_arguments(ARG "" "" "LIBS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${name} ${sources})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS} GTest::gtest GTest::gtest_main GTest::gmock Threads::Threads)
  target_compile_definitions(${name} PRIVATE THUMPKIN_TEST_OUTPUT_DIR="${CMAKE_BINARY_DIR}/test-output")
  # No test talks to the caller's display: those that need one start their own.
  if(THUMPKIN_SANITIZE)
    # Instrumented programs start slowly: the whole program is one CTest test
    # (its tests run in one process), not one process per test.
    add_test(NAME ${name} COMMAND ${name})
    set_tests_properties(${name} PROPERTIES TIMEOUT 3600
      ENVIRONMENT "${THUMPKIN_TEST_ENVIRONMENT}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300
      ENVIRONMENT "${THUMPKIN_TEST_ENVIRONMENT}" ENVIRONMENT_MODIFICATION "DISPLAY=unset:")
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
