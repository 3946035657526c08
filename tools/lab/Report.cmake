# Writes the lab's report of the level table: cmake -DLAB=... -DTABLE=... -DCHAPTERS=... -DOUT=... -P
file(READ ${TABLE} request)
file(READ ${CHAPTERS} chapters)
string(JSON request SET "${request}" chapters "${chapters}")
string(JSON count LENGTH "${request}" data)
string(JSON request SET "${request}" title "\"The level set: ${count} levels\"")
file(WRITE ${OUT}.request.json "${request}")
execute_process(COMMAND ${LAB} report INPUT_FILE ${OUT}.request.json OUTPUT_FILE ${OUT} RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vossik-lab report failed: ${err}")
endif()
message(STATUS "wrote ${OUT}")
