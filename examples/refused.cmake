# Runs PROGRAM with the one argument ARG and passes when it exits with status 2, writes nothing on
# standard output and exactly the line MESSAGE on standard error.
# usage: cmake -DPROGRAM=... -DARG=... -DMESSAGE=... -P refused.cmake
execute_process(COMMAND "${PROGRAM}" "${ARG}" RESULT_VARIABLE status OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(NOT status STREQUAL "2" OR NOT out STREQUAL "" OR NOT err STREQUAL "${MESSAGE}\n")
  message(FATAL_ERROR "'${PROGRAM}' '${ARG}' exited with ${status}, wrote '${out}' on standard output and "
                      "'${err}' on standard error; expected 2, nothing, and the line '${MESSAGE}'")
endif()
