// The headers nearly every test program includes, compiled once per build
// into a precompiled header that all test programs share (tests/CMakeLists.txt):
// GoogleTest and the standard library's heaviest. Only outside headers
// belong here; a test file still includes what it uses.
// Thread: any (headers only).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <limits>
#include <map>
#include <memory>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>
