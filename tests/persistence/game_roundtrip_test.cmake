# End to end with the real game and the real tool: a save the game writes decodes with
# `velmora-save decode`, and a text made with `velmora-save encode` and imported loads into the game
# (the game keeps its blocks when it saves again). Run with -DGAME=... -DTOOL=... -DWORK=...
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/data")

function(run)
  cmake_parse_arguments(R "" "INPUT;OUTPUT" "COMMAND" ${ARGN})
  if(R_INPUT)
    execute_process(COMMAND ${R_COMMAND} INPUT_FILE "${R_INPUT}" RESULT_VARIABLE rc
                    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  else()
    execute_process(COMMAND ${R_COMMAND} RESULT_VARIABLE rc OUTPUT_VARIABLE out ERROR_VARIABLE err)
  endif()
  if(NOT rc EQUAL 0)
    message(FATAL_ERROR "${R_COMMAND} failed (${rc}): ${err}")
  endif()
  if(R_OUTPUT)
    set(${R_OUTPUT} "${out}" PARENT_SCOPE)
  endif()
endfunction()

# The game writes its save on quit.
run(COMMAND "${GAME}" --headless --frames 5 --data-dir "${WORK}/data")
run(COMMAND "${TOOL}" --data-dir "${WORK}/data" decode OUTPUT decoded)
string(JSON version GET "${decoded}" CoreVersion)
if(NOT version STREQUAL "1")
  message(FATAL_ERROR "the decoded game save has no CoreVersion 1: ${decoded}")
endif()

# A block of the tool's making goes in, the game loads and saves, and the block is still there.
string(JSON edited SET "${decoded}" ToolBlock "{\"data\":\"made by the tool\",\"version\":3}")
file(WRITE "${WORK}/edited.json" "${edited}")
run(COMMAND "${TOOL}" encode INPUT "${WORK}/edited.json" OUTPUT stored)
file(WRITE "${WORK}/stored.txt" "${stored}")
run(COMMAND "${TOOL}" --data-dir "${WORK}/data" import "${WORK}/stored.txt")
run(COMMAND "${GAME}" --headless --frames 5 --data-dir "${WORK}/data")
run(COMMAND "${TOOL}" --data-dir "${WORK}/data" decode OUTPUT again)
string(JSON data ERROR_VARIABLE missing GET "${again}" ToolBlock data)
if(missing OR NOT data STREQUAL "made by the tool")
  message(FATAL_ERROR "the game did not keep the imported block: ${again}")
endif()
