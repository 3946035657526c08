# Runs `vossik --play-level N --autoplay --headless` for every level of the table (every
# STRIDE-th level when STRIDE is given: sanitizer builds play ten times slower) and fails on the
# first level the built-in player does not win.
file(READ ${TABLE} table)
string(JSON count LENGTH ${table} data)
math(EXPR last "${count} - 1")
if(NOT STRIDE)
  set(STRIDE 1)
endif()
foreach(i RANGE 0 ${last} ${STRIDE})
  string(JSON id GET ${table} data ${i} id)
  execute_process(COMMAND ${VOSSIK} --play-level ${id} --autoplay --headless --seed ${id} --data-dir ${DATA}
                  RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_QUIET)
  string(STRIP "${out}" out)
  if(NOT rc EQUAL 0 OR NOT out MATCHES "^level ${id} won: score [0-9]+, time left [0-9.]+ s$")
    message(FATAL_ERROR "level ${id}: exit ${rc}: ${out}")
  endif()
  message(STATUS "${out}")
endforeach()
