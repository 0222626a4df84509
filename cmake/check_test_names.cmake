# Fails when a test program lists a parameterised case as a dump of its bytes
# ("GetParam() = 72-byte object <88-DA ...>"): ctest carries that text in the
# test's name and pads every line of its report to the longest name. A case
# struct gets a PrintTo that prints its name (and the suite a name generator).
# Run by the ctest "TestNames.PrintCasesByName" with -DPROGRAMS=a;b;c.
set(dumps "")
foreach(program ${PROGRAMS})
  execute_process(COMMAND ${program} --gtest_list_tests
    OUTPUT_VARIABLE listing RESULT_VARIABLE result TIMEOUT 60)
  if(NOT result EQUAL 0)
    message(FATAL_ERROR "${program} --gtest_list_tests failed (${result})")
  endif()
  string(REGEX MATCHALL "[^\n]*GetParam\\(\\) = [0-9]+-byte object[^\n]*" found "${listing}")
  foreach(line ${found})
    string(SUBSTRING "${line}" 0 120 line)
    list(APPEND dumps "${program}: ${line}")
  endforeach()
endforeach()
if(dumps)
  list(JOIN dumps "\n" text)
  message(FATAL_ERROR "cases listed as byte dumps (give their struct a PrintTo):\n${text}")
endif()
