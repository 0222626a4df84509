# cmake -DCXX=... -DINCLUDES=a|b -DDEFINES=... -DOPTIONS=... -DHEADER=...
#       -DEXPECT=refused|compiles -DWORK=dir -P check_include.cmake
# Compiles a source holding `#include "HEADER"` with the given flags and
# checks the outcome; a refusal must name the header (not found, or one of
# its names poisoned by the behaviour guard), not some other error.
foreach(var CXX HEADER EXPECT WORK)
  if(NOT DEFINED ${var})
    message(FATAL_ERROR "check_include.cmake needs -D${var}=...")
  endif()
endforeach()

set(args -std=c++20 -fsyntax-only)
foreach(kind INCLUDES DEFINES OPTIONS)
  string(REPLACE "|" ";" ${kind} "${${kind}}")
endforeach()
foreach(dir ${INCLUDES})
  list(APPEND args -I${dir})
endforeach()
foreach(def ${DEFINES})
  list(APPEND args -D${def})
endforeach()
list(APPEND args ${OPTIONS})

file(MAKE_DIRECTORY ${WORK})
set(probe ${WORK}/probe.cpp)
file(WRITE ${probe} "#include \"${HEADER}\"\n")
execute_process(COMMAND ${CXX} ${args} ${probe}
  RESULT_VARIABLE result ERROR_VARIABLE errors OUTPUT_VARIABLE output)

if(EXPECT STREQUAL "compiles")
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${HEADER} should compile here but does not:\n${errors}")
  endif()
  message(STATUS "${HEADER}: compiles, as it should")
elseif(EXPECT STREQUAL "refused")
  if(result EQUAL 0)
    message(FATAL_ERROR "${HEADER} is reachable here; it must not be")
  endif()
  string(FIND "${errors}" "${HEADER}: No such file" missing)
  string(FIND "${errors}" "attempt to use poisoned" poisoned)
  if(missing EQUAL -1 AND poisoned EQUAL -1)
    message(FATAL_ERROR "${HEADER}: the probe failed for another reason:\n${errors}")
  endif()
  message(STATUS "${HEADER}: refused, as it should be")
else()
  message(FATAL_ERROR "EXPECT is refused or compiles, not '${EXPECT}'")
endif()
