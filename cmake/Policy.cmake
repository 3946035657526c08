# Build policy in one place: language standard, warnings, sanitizers, ccache.
# Every target of the project links vossik_policy.

option(VOSSIK_FUZZ "Build the libFuzzer targets (fuzz/) in a build folder of their own; needs clang" OFF)
# The fuzz build's compiler warns about other things than the main one's: the main build keeps
# the warnings in check, the fuzz build reports them without stopping.
if(VOSSIK_FUZZ)
  set(_vossik_werror_default OFF)
else()
  set(_vossik_werror_default ON)
endif()
option(VOSSIK_WERROR "Treat warnings as errors" ${_vossik_werror_default})
option(VOSSIK_SANITIZE "Build with AddressSanitizer and UndefinedBehaviorSanitizer" OFF)

find_program(CCACHE_PROGRAM ccache)
if(CCACHE_PROGRAM)
  set(CMAKE_CXX_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
  set(CMAKE_C_COMPILER_LAUNCHER "${CCACHE_PROGRAM}")
endif()

add_library(vossik_policy INTERFACE)
target_compile_features(vossik_policy INTERFACE cxx_std_20)
target_compile_options(vossik_policy INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
if(VOSSIK_WERROR)
  target_compile_options(vossik_policy INTERFACE -Werror)
endif()
if(VOSSIK_SANITIZE)
  target_compile_options(vossik_policy INTERFACE -fsanitize=address,undefined -fno-omit-frame-pointer
                                                 -fno-sanitize-recover=undefined)
  target_link_options(vossik_policy INTERFACE -fsanitize=address,undefined)
endif()
if(VOSSIK_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    message(FATAL_ERROR "VOSSIK_FUZZ needs clang (CC=clang CXX=clang++; scripts/fuzz.sh sets them)")
  endif()
  # Every library is instrumented for coverage; only the fuzz targets link the fuzzer's main.
  # (clang 14 cannot assemble the function sanitizer's data beside the coverage counters.)
  target_compile_options(vossik_policy INTERFACE -fsanitize=fuzzer-no-link,address,undefined
                                                 -fno-sanitize=function -fno-sanitize-recover=undefined
                                                 -fno-omit-frame-pointer)
  target_link_options(vossik_policy INTERFACE -fsanitize=address,undefined)
endif()

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
