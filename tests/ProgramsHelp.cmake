# Every program in the build's bin/ answers --help with its usage and nothing
# else: exit status 0 and "Usage: " on the standard output, at once. Test
# programs answer with GoogleTest's own help and are left out.
# Run by CTest: cmake -DBIN_DIR=<build>/bin -P ProgramsHelp.cmake
file(GLOB programs LIST_DIRECTORIES false ${BIN_DIR}/*)
set(faults "")
set(checked 0)
foreach(program IN LISTS programs)
  get_filename_component(name ${program} NAME)
  if(name MATCHES "_test$")
    continue()
  endif()
  execute_process(COMMAND ${program} --help
    RESULT_VARIABLE status OUTPUT_VARIABLE output ERROR_VARIABLE errors TIMEOUT 20)
  if(NOT status STREQUAL "0" OR NOT output MATCHES "^Usage: ")
    string(APPEND faults "\n  ${name}: status ${status}, output \"${output}${errors}\"")
  endif()
  math(EXPR checked "${checked} + 1")
endforeach()
if(faults)
  message(FATAL_ERROR "Programs that do not answer --help with their usage:${faults}")
endif()
message(STATUS "${checked} programs answer --help")
