# Fails unless FILE starts with the PNG signature. Used by the snapshot test:
#   cmake -DFILE=editor.png -P tools/CheckPng.cmake
file(READ "${FILE}" signature LIMIT 8 HEX)
if(NOT signature STREQUAL "89504e470d0a1a0a")
  message(FATAL_ERROR "${FILE} is not a PNG (starts with ${signature})")
endif()
