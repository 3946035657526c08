# vossik_add_test(NAME name SOURCES ... LIBS ... LABEL unit|integration|e2e [ASSETS])
# ASSETS: the test reads the built tables, packs and UI packages, and waits for their build.
include(GoogleTest)
function(vossik_add_test)
  cmake_parse_arguments(T "ASSETS" "NAME;LABEL" "SOURCES;LIBS" ${ARGN})
  if(NOT T_LABEL)
    set(T_LABEL unit)
  endif()
  add_executable(${T_NAME} ${T_SOURCES})
  target_link_libraries(${T_NAME} PRIVATE ${T_LIBS} GTest::gtest GTest::gtest_main vossik_policy)
  if(T_ASSETS)
    foreach(t vossik_packs vossik_tables vossik_ui_packages)
      if(TARGET ${t})
        add_dependencies(${T_NAME} ${t})
      endif()
    endforeach()
  endif()
  gtest_discover_tests(${T_NAME}
    PROPERTIES LABELS ${T_LABEL}
    DISCOVERY_TIMEOUT 60
    WORKING_DIRECTORY ${CMAKE_BINARY_DIR})
endfunction()
