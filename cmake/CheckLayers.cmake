# vossik_check_layers(target...): before the targets build, every source under src/ is checked
# against the layer table in cmake/LayerRules.cmake; one include that points up (a model file
# including a view header, the engine including the toolkit, ...) fails the build with the file,
# the line and the rule.
function(vossik_check_layers)
  file(GLOB_RECURSE _sources CONFIGURE_DEPENDS ${PROJECT_SOURCE_DIR}/src/*.h ${PROJECT_SOURCE_DIR}/src/*.cpp)
  set(_stamp ${CMAKE_BINARY_DIR}/layers.checked)
  add_custom_command(OUTPUT ${_stamp}
    COMMAND ${CMAKE_COMMAND} -DROOT=${PROJECT_SOURCE_DIR}/src -P ${PROJECT_SOURCE_DIR}/cmake/LayerRules.cmake
    COMMAND ${CMAKE_COMMAND} -E touch ${_stamp}
    DEPENDS ${_sources} ${PROJECT_SOURCE_DIR}/cmake/LayerRules.cmake
    COMMENT "Checking that every include points down the layers"
    VERBATIM)
  add_custom_target(vossik_layers DEPENDS ${_stamp})
  foreach(t ${ARGN})
    add_dependencies(${t} vossik_layers)
  endforeach()
endfunction()
