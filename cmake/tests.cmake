# Tests mirror src/: every folder of tests/ that holds *_test.cpp files becomes
# one test program, labelled with its folder (platform/core, slope/scenes, ...).
# Every program links every module and both render back ends (the support
# fixtures build scenes of the slope, the overlay and the engine's components,
# and the programs fill the type registry with all classes, as the player
# does); the tests of a module also see its internal headers.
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
  target_link_libraries(vuz_test_support PUBLIC vuz_modules vuz_render_gl vuz_render_recording
    vuz_ar_replay vuz_content vuz_opencv vuz_tool_common GTest::gtest GTest::gmock)
  target_compile_definitions(vuz_test_support PUBLIC VUZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  target_include_directories(vuz_test_support PUBLIC ${CMAKE_SOURCE_DIR}/tests)
  vuz_warnings(vuz_test_support)
endif()

foreach(d ${VUZ_TEST_DIRS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
  string(REPLACE "/" "_" name ${rel})
  file(GLOB srcs ${d}/*_test.cpp)
  add_executable(test_${name} ${srcs})
  # tests/support holds main(), which registers every class before the tests run.
  target_link_libraries(test_${name} PRIVATE vuz_test_support)
  get_property(module GLOBAL PROPERTY VUZ_MODULE_OF_${rel})
  if(module AND TARGET ${module}_internals)
    target_link_libraries(test_${name} PRIVATE ${module}_internals)
  endif()
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  vuz_warnings(test_${name})
  # Suites named Heavy* run for many seconds (a whole recorded walk): they are
  # labelled "heavy" too, so that the sanitizer run can leave them out. (A
  # list of labels does not pass through gtest_discover_tests' PROPERTIES:
  # a file included after the discovered tests sets it.)
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    TEST_FILTER "Heavy*"
    TEST_LIST test_${name}_HEAVY
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
  set(heavy_labels ${CMAKE_CURRENT_BINARY_DIR}/test_${name}_heavy_labels.cmake)
  file(WRITE ${heavy_labels} "if(test_${name}_HEAVY)\n"
    "  set_tests_properties(\${test_${name}_HEAVY} PROPERTIES LABELS \"${rel};heavy\")\n"
    "endif()\n")
  set_property(DIRECTORY APPEND PROPERTY TEST_INCLUDE_FILES ${heavy_labels})
  gtest_discover_tests(test_${name}
    WORKING_DIRECTORY ${CMAKE_SOURCE_DIR}
    TEST_FILTER "-Heavy*"
    PROPERTIES LABELS ${rel}
    DISCOVERY_MODE PRE_TEST
    DISCOVERY_TIMEOUT 60)
endforeach()

# Every parameterised case is listed by a readable name, never a byte dump.
set(test_programs "")
foreach(d ${VUZ_TEST_DIRS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
  string(REPLACE "/" "_" name ${rel})
  list(APPEND test_programs $<TARGET_FILE:test_${name}>)
endforeach()
add_test(NAME TestNames.PrintCasesByName
  COMMAND ${CMAKE_COMMAND} "-DPROGRAMS=${test_programs}" -P ${CMAKE_SOURCE_DIR}/cmake/check_test_names.cmake)
set_tests_properties(TestNames.PrintCasesByName PROPERTIES LABELS tests)

# Behaviour folders see only the engine's interfaces, never a back end: a
# behaviour source that includes one does not compile (tests/layering/).
include(${CMAKE_SOURCE_DIR}/tests/layering/layering_tests.cmake)

# The tracker's many-target test cuts its targets from packaged photographs
# with the content tools' own code.
if(TARGET test_platform_ar_opencv)
  target_link_libraries(test_platform_ar_opencv PRIVATE vuz_tool_common)
  target_include_directories(test_platform_ar_opencv PRIVATE ${CMAKE_SOURCE_DIR}/tools)
endif()
