# Sanitizer and fuzzing builds (tools/sanitize.sh, tools/fuzz.sh), each in a
# build folder of its own.
# THUMPKIN_SANITIZE=address: AddressSanitizer and UndefinedBehaviorSanitizer,
#   float-to-integer overflow included (gcc's "undefined" leaves it out), and
#   the standard library's assertions; any report ends the program.
# THUMPKIN_SANITIZE=thread: ThreadSanitizer.
# THUMPKIN_FUZZ=ON (clang only): the libFuzzer targets of fuzz/, with every
#   library built for address and undefined behaviour and coverage-guided
#   fuzzing.
set(THUMPKIN_SANITIZE "" CACHE STRING "Build everything with sanitizers: address (ASan + UBSan) or thread (TSan)")
option(THUMPKIN_FUZZ "Build the libFuzzer targets of fuzz/ (clang; implies THUMPKIN_SANITIZE=address)" OFF)

if(THUMPKIN_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "THUMPKIN_FUZZ needs clang: -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++")
  endif()
  set(THUMPKIN_SANITIZE address CACHE STRING "" FORCE)
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()

if(THUMPKIN_SANITIZE STREQUAL "address")
  set(thumpkin_sanitizer_flags -fsanitize=address,undefined,float-cast-overflow -fno-sanitize-recover=all)
  # The standard library's own checks too (back() of an empty string, ...).
  add_compile_definitions(_GLIBCXX_ASSERTIONS)
elseif(THUMPKIN_SANITIZE STREQUAL "thread")
  set(thumpkin_sanitizer_flags -fsanitize=thread)
elseif(NOT THUMPKIN_SANITIZE STREQUAL "")
  message(FATAL_ERROR "THUMPKIN_SANITIZE must be empty, address or thread, not '${THUMPKIN_SANITIZE}'")
endif()
if(thumpkin_sanitizer_flags)
  # -O1 without debug information (after the build type's -O2 -g, so they
  # win): reports name the function of each frame, and CI's three
  # instrumented builds stay short. THUMPKIN_SANITIZE_DEBUG=ON adds line
  # tables back to find a report's lines.
  option(THUMPKIN_SANITIZE_DEBUG "Line tables in the sanitizer and fuzz builds" OFF)
  if(THUMPKIN_SANITIZE_DEBUG)
    add_compile_options(${thumpkin_sanitizer_flags} -fno-omit-frame-pointer -O1 -g1)
  else()
    add_compile_options(${thumpkin_sanitizer_flags} -fno-omit-frame-pointer -O1 -g0)
  endif()
  add_link_options(${thumpkin_sanitizer_flags})
endif()
