# Plays an example script headless as a player's terminal would:
#   cmake -DHEARTWOOD=PROGRAM -DSCRIPT=FILE -P run_example.cmake
# When it fails, what it said (the expectations that failed, each with its line) comes first,
# then its trace: the trace of a long play runs to thousands of lines.
execute_process(
  COMMAND ${HEARTWOOD} --headless --script ${SCRIPT}
  OUTPUT_VARIABLE trace
  ERROR_VARIABLE said
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message("${SCRIPT} ended with ${status}; it said:\n${said}\nIts trace:\n${trace}")
  message(FATAL_ERROR "${SCRIPT}: ${status}")
endif()
