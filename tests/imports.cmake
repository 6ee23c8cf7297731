# The program must run on a stock system: the libraries it imports, as
# objdump lists them (DLLs of a PE file, NEEDED entries of an ELF file), must
# be exactly EXPECTED, a comma-separated list in lower case.
execute_process(COMMAND ${OBJDUMP} -p ${PROGRAM} OUTPUT_VARIABLE dump
                RESULT_VARIABLE rc)
if(NOT rc EQUAL 0)
  message(FATAL_ERROR "${OBJDUMP} failed: ${rc}")
endif()
string(REGEX MATCHALL "(DLL Name:|NEEDED) +[^\r\n]+" lines "${dump}")
set(imports)
foreach(line IN LISTS lines)
  string(REGEX REPLACE "^(DLL Name:|NEEDED) +" "" import "${line}")
  string(TOLOWER "${import}" import)
  list(APPEND imports "${import}")
endforeach()
list(SORT imports)
string(REPLACE "," ";" expected "${EXPECTED}")
if(NOT imports STREQUAL expected)
  message(FATAL_ERROR "imports: ${imports}, expected: ${expected}")
endif()
message(STATUS "imports: ${imports}")
