# cmake -DFUZZER=... -DOPTIONS=... -DWORK=... -DSEEDS=... -P smoke_run.cmake
# One short run of a fuzzer: what it finds new goes to WORK, emptied first, so that the kept
# seeds stay as they are and every run starts alike. Fails when the fuzzer reports anything.
file(REMOVE_RECURSE ${WORK})
file(MAKE_DIRECTORY ${WORK})
set(seed_folders)
foreach(folder ${SEEDS})
  if(IS_DIRECTORY ${folder})
    list(APPEND seed_folders ${folder})
  endif()
endforeach()
execute_process(
  COMMAND ${FUZZER} ${OPTIONS} -artifact_prefix=${WORK}/ ${WORK} ${seed_folders}
  RESULT_VARIABLE result
  OUTPUT_VARIABLE output
  ERROR_VARIABLE output)
string(REGEX MATCH "#[0-9]+[^\n]*DONE[^\n]*" done "${output}")
message(STATUS "${done}")
if(NOT result EQUAL 0)
  message(FATAL_ERROR "${FUZZER} failed (${result}):\n${output}")
endif()
