# Plays SCRIPT with REPLAY in a fresh home folder under WORK and compares the
# output with EXPECTED; on a difference the actual output is kept in WORK.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK}/home)
execute_process(
  COMMAND ${REPLAY} --home ${WORK}/home ${SCRIPT}
  OUTPUT_VARIABLE actual
  ERROR_VARIABLE errors
  RESULT_VARIABLE status)
if(NOT status EQUAL 0)
  message(FATAL_ERROR "zv-replay exited with ${status}: ${errors}")
endif()
if(NOT EXISTS ${EXPECTED})
  file(WRITE ${WORK}/actual.jsonl "${actual}")
  message(FATAL_ERROR "no expected output ${EXPECTED}; this run's output is in ${WORK}/actual.jsonl")
endif()
file(READ ${EXPECTED} expected)
if(NOT actual STREQUAL expected)
  file(WRITE ${WORK}/actual.jsonl "${actual}")
  find_program(DIFF diff)
  set(shown "")
  if(DIFF)
    execute_process(COMMAND ${DIFF} ${EXPECTED} ${WORK}/actual.jsonl OUTPUT_VARIABLE shown)
    string(LENGTH "${shown}" length)
    if(length GREATER 3000)
      string(SUBSTRING "${shown}" 0 3000 shown)
      string(APPEND shown "\n...")
    endif()
  endif()
  message(FATAL_ERROR "replay output differs from ${EXPECTED} (actual: ${WORK}/actual.jsonl)\n${shown}")
endif()
