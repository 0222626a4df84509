# Tests mirror src/: every folder of tests/ that holds *_test.cpp files becomes
# one test program, labelled with its folder (platform/core, slope/scenes, ...).
include(GoogleTest)
file(GLOB_RECURSE VUZ_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
file(GLOB_RECURSE VUZ_TEST_SUPPORT CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/support/*.cpp)
set(VUZ_TEST_DIRS "")
foreach(f ${VUZ_TEST_FILES})
  get_filename_component(d ${f} DIRECTORY)
  list(APPEND VUZ_TEST_DIRS ${d})
endforeach()
list(REMOVE_DUPLICATES VUZ_TEST_DIRS)

if(VUZ_TEST_SUPPORT)
  add_library(vuz_test_support STATIC ${VUZ_TEST_SUPPORT})
  target_link_libraries(vuz_test_support PUBLIC vuruz GTest::gtest GTest::gmock)
  target_include_directories(vuz_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  vuz_warnings(vuz_test_support)
endif()

foreach(d ${VUZ_TEST_DIRS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
  string(REPLACE "/" "_" name ${rel})
  file(GLOB srcs ${d}/*_test.cpp)
  add_executable(test_${name} ${srcs})
  target_link_libraries(test_${name} PRIVATE vuruz GTest::gtest_main GTest::gmock)
  if(TARGET vuz_test_support)
    target_link_libraries(test_${name} PRIVATE vuz_test_support)
  endif()
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  vuz_warnings(test_${name})
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    PROPERTIES LABELS ${rel}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endforeach()

# Behaviour folders see only the engine's interfaces, never a back end.
add_test(NAME layering.behaviours_see_no_back_end
  COMMAND ${CMAKE_SOURCE_DIR}/scripts/check-layering ${CMAKE_SOURCE_DIR})
set_tests_properties(layering.behaviours_see_no_back_end PROPERTIES LABELS layering)
