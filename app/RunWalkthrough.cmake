# Runs one walkthrough: a fresh data folder, then the player on the script.
# Variables: PLAYER, SCRIPT, DATA.
file(REMOVE_RECURSE ${DATA})
file(MAKE_DIRECTORY ${DATA})
execute_process(COMMAND ${PLAYER} --data ${DATA} --script ${SCRIPT} RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "walkthrough ${SCRIPT} failed (exit status ${status})")
endif()
