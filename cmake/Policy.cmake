# Build policy in one place: language standard, warnings, sanitizers, ccache, debug information, linker.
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

# Debug information: in full (-g) for developers by default. CI asks for line tables (-g1: file and
# line in sanitizer and crash reports) or none: full information makes every compile and link
# slower and a build tree several times larger.
set(VOSSIK_DEBUG_INFO full CACHE STRING "Debug information: full (-g), lines (-g1) or none (-g0)")
set_property(CACHE VOSSIK_DEBUG_INFO PROPERTY STRINGS full lines none)
if(NOT VOSSIK_DEBUG_INFO MATCHES "^(full|lines|none)$")
  message(FATAL_ERROR "VOSSIK_DEBUG_INFO must be full, lines or none, not '${VOSSIK_DEBUG_INFO}'")
endif()
if(NOT VOSSIK_DEBUG_INFO STREQUAL "full")
  if(VOSSIK_DEBUG_INFO STREQUAL "lines")
    set(_vossik_g -g1)
  else()
    set(_vossik_g -g0)
  endif()
  foreach(_lang C CXX)
    foreach(_config DEBUG RELWITHDEBINFO)
      string(REGEX REPLACE "(^| )-g[0-3]?( |$)" "\\1${_vossik_g}\\2"
             CMAKE_${_lang}_FLAGS_${_config} "${CMAKE_${_lang}_FLAGS_${_config}}")
    endforeach()
  endforeach()
endif()

# The linker: lld (scripts/install-deps.sh installs it) or mold when there is one (either links a
# test in a fraction of the time the default one takes), else the compiler's default.
set(VOSSIK_LINKER auto CACHE STRING "Linker: auto (lld, else mold, else the default), lld, mold or default")
set_property(CACHE VOSSIK_LINKER PROPERTY STRINGS auto lld mold default)
set(_vossik_ld "")
if(VOSSIK_LINKER STREQUAL "auto")
  foreach(_candidate lld mold)
    find_program(VOSSIK_LD_${_candidate} NAMES ld.${_candidate})
    if(VOSSIK_LD_${_candidate})
      include(CheckLinkerFlag)
      check_linker_flag(CXX -fuse-ld=${_candidate} VOSSIK_HAS_LD_${_candidate})
      if(VOSSIK_HAS_LD_${_candidate})
        set(_vossik_ld ${_candidate})
        break()
      endif()
    endif()
  endforeach()
elseif(VOSSIK_LINKER MATCHES "^(mold|lld)$")
  set(_vossik_ld ${VOSSIK_LINKER})
elseif(NOT VOSSIK_LINKER STREQUAL "default")
  message(FATAL_ERROR "VOSSIK_LINKER must be auto, mold, lld or default, not '${VOSSIK_LINKER}'")
endif()

add_library(vossik_policy INTERFACE)
target_compile_features(vossik_policy INTERFACE cxx_std_20)
target_compile_options(vossik_policy INTERFACE -Wall -Wextra -Wno-missing-field-initializers)
# The compiler's passes talk through pipes, not temporary files in /tmp.
target_compile_options(vossik_policy INTERFACE -pipe)
if(_vossik_ld)
  target_link_options(vossik_policy INTERFACE -fuse-ld=${_vossik_ld})
endif()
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
