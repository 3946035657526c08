# Runs `vossik-lab validate` on TABLE with SEEDS seeds and fails unless every level is cleared
# on every seed by every player model and (when STRICT) nothing is warned about; the answer
# stays in OUT for a look.
file(READ ${TABLE} request)
string(JSON request SET "${request}" seeds "${SEEDS}")
file(WRITE ${OUT}.request.json "${request}")
execute_process(COMMAND ${LAB} validate INPUT_FILE ${OUT}.request.json OUTPUT_FILE ${OUT} RESULT_VARIABLE rc
                ERROR_VARIABLE err)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "vossik-lab validate failed (${rc}): ${err}")
endif()
file(READ ${OUT} answer)
string(JSON summary GET ${answer} summary)
string(JSON count GET ${answer} count)
string(JSON cleared GET ${answer} cleared)
string(JSON warnings LENGTH ${answer} warnings)
message(STATUS "${summary}")
if(NOT cleared EQUAL count OR (STRICT AND NOT warnings EQUAL 0))
  string(JSON list GET ${answer} warnings)
  message(FATAL_ERROR "${summary}: ${list}")
endif()
