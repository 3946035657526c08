# Build policy in one place: language standard, warnings, sanitizers, ccache.
# Every target of the project links vossik_policy.

option(VOSSIK_WERROR "Treat warnings as errors" ON)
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

set(CMAKE_CXX_STANDARD 20)
set(CMAKE_CXX_STANDARD_REQUIRED ON)
set(CMAKE_CXX_EXTENSIONS OFF)
set(CMAKE_POSITION_INDEPENDENT_CODE ON)
