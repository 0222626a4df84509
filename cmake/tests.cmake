# Tests mirror src/: every folder of tests/ that holds *_test.cpp files becomes
# one test program, labelled with its folder (platform/core, slope/scenes, ...).
#
# A program links the module of its folder (the module whose DIRS in
# cmake/modules.cmake hold src/<folder>, else that of the nearest parent
# folder), with what the module itself links (its tests also see its internal
# headers and those of the modules it links privately), and the fixtures of
# tests/support/ whose headers its files include. Its main registers the
# classes of the modules it links, and only those. A module's tests then build
# and pass on that module alone: a header of a module it does not link is not
# found, a class of one is not known. The folders that need more say so in
# VUZ_TEST_NEEDS below.
include(GoogleTest)
file(GLOB_RECURSE VUZ_TEST_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/tests/*_test.cpp)
set(VUZ_TEST_DIRS "")
foreach(f ${VUZ_TEST_FILES})
  get_filename_component(d ${f} DIRECTORY)
  list(APPEND VUZ_TEST_DIRS ${d})
endforeach()
list(REMOVE_DUPLICATES VUZ_TEST_DIRS)

# The fixtures. The core fixture holds main() and is in every program.
set(support ${CMAKE_SOURCE_DIR}/tests/support)
add_library(vuz_test_core STATIC ${support}/test_main.cpp)
target_link_libraries(vuz_test_core PUBLIC vuz_core GTest::gtest GTest::gmock)
target_compile_definitions(vuz_test_core PUBLIC VUZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
target_include_directories(vuz_test_core PUBLIC ${CMAKE_SOURCE_DIR}/tests)
vuz_warnings(vuz_test_core)
# A World with the standard services (and the scenes built on it).
add_library(vuz_test_scene INTERFACE)
target_link_libraries(vuz_test_scene INTERFACE vuz_test_core vuz_services)
# Pictures of one colour, and a World on either render back end.
add_library(vuz_test_pixels INTERFACE)
target_link_libraries(vuz_test_pixels INTERFACE vuz_test_core vuz_render)
add_library(vuz_test_recording INTERFACE)
target_link_libraries(vuz_test_recording INTERFACE vuz_test_pixels vuz_render_recording)
add_library(vuz_test_gl INTERFACE)
target_link_libraries(vuz_test_gl INTERFACE vuz_test_pixels vuz_render_gl)
# Synthetic printed pictures and camera frames, drawn with OpenCV.
add_library(vuz_test_pictures INTERFACE)
target_link_libraries(vuz_test_pictures INTERFACE vuz_test_core vuz_render vuz_content vuz_opencv)

# The fixture each header of tests/support/ belongs to, and those that the
# engine's own headers stand for: the render back ends are the tests' devices,
# the standard services make a World that runs behaviours.
set(VUZ_TEST_FIXTURE_INCLUDES
  "support/vec_expect.h              vuz_test_core"
  "support/core_world_fixture.h      vuz_test_core"
  "support/world_fixture.h           vuz_test_scene"
  "support/mesh_animator_fixture.h   vuz_test_core"
  "support/scene_templates.h         vuz_test_scene"
  "support/overlay_builder.h         vuz_test_scene"
  "platform/services/                vuz_test_scene"
  "support/pixels.h                  vuz_test_pixels"
  "support/recording_fixture.h       vuz_test_recording"
  "platform/render/recording/        vuz_test_recording"
  "support/gl_fixture.h              vuz_test_gl"
  "platform/render/gl/               vuz_test_gl"
  "support/synthetic_pictures.h      vuz_test_pictures"
  "support/picture_scene.h           vuz_test_pictures"
  "support/wall_walk.h               vuz_test_pictures")

# The folders whose tests need more than their module, and why.
#   app, examples: they run the player, or load and play whole examples, as
#     the player does: every module, both back ends, the session replay.
set(VUZ_TEST_NEEDS_app vuz_modules vuz_render_gl vuz_render_recording vuz_ar_replay
  vuz_content_internals vuz_tool_common)
set(VUZ_TEST_NEEDS_examples vuz_modules vuz_render_gl vuz_render_recording vuz_ar_replay
  vuz_content_internals vuz_tool_common)
#   platform/content, platform/render/gl: glTF files made in memory by the
#     content tools' code.
set(VUZ_TEST_NEEDS_platform_content vuz_tool_gltf)
set(VUZ_TEST_NEEDS_platform_render_gl vuz_tool_gltf)
#   platform/ar/opencv: the tracker scored on targets cut from the packaged
#     photographs with the content tools' code.
set(VUZ_TEST_NEEDS_platform_ar_opencv vuz_tool_photos)
#   platform/core, platform/anim: the frame's order, and animators played,
#     from routines and tweens (modules of their own above core).
set(VUZ_TEST_NEEDS_platform_core vuz_routine vuz_tween)
set(VUZ_TEST_NEEDS_platform_anim vuz_routine vuz_tween)
#   ar, slope: behaviours played on a recorded session.
set(VUZ_TEST_NEEDS_ar vuz_ar_replay)
set(VUZ_TEST_NEEDS_slope vuz_ar_replay)
#   platform/content: OpenCV's decoder is the yardstick of the picture reader;
#     the loader's faults are shown on the VAT clip, a class of a behaviour
#     folder.
list(APPEND VUZ_TEST_NEEDS_platform_content vuz_opencv vuz_vat)
#   platform/media: clips read from content files.
set(VUZ_TEST_NEEDS_platform_media vuz_content)
#   platform/render/gl: a decoded video frame and a glTF model drawn.
list(APPEND VUZ_TEST_NEEDS_platform_render_gl vuz_media vuz_content)

# Every target `target` links, directly or through others (PUBLIC and
# PRIVATE links of libraries alike: a static library's private links are
# linked into the program too).
function(vuz_link_closure target out)
  set(seen "")
  set(todo ${target})
  while(todo)
    list(POP_FRONT todo t)
    if(t MATCHES "^\\$<LINK_ONLY:(.*)>$")
      set(t ${CMAKE_MATCH_1})
    endif()
    if(NOT TARGET ${t} OR t IN_LIST seen)
      continue()
    endif()
    list(APPEND seen ${t})
    get_target_property(type ${t} TYPE)
    get_target_property(imported ${t} IMPORTED)
    if(imported)
      continue()
    endif()
    if(NOT type STREQUAL INTERFACE_LIBRARY)
      get_target_property(links ${t} LINK_LIBRARIES)
      if(links)
        list(APPEND todo ${links})
      endif()
    endif()
    get_target_property(links ${t} INTERFACE_LINK_LIBRARIES)
    if(links)
      list(APPEND todo ${links})
    endif()
  endwhile()
  set(${out} ${seen} PARENT_SCOPE)
endfunction()

# The modules' RegisterTypes, in the order modules::RegisterAllTypes calls
# them: engine::render::RegisterTypes is vuz_render's, slope::RegisterTypes
# vuz_slope's.
file(STRINGS ${CMAKE_SOURCE_DIR}/src/modules/register_all_types.cpp calls
  REGEX "^ *[a-z_:]+::RegisterTypes\\(types\\);")
set(VUZ_REGISTERING_MODULES "")
foreach(call ${calls})
  string(REGEX REPLACE "^ *([a-z_:]+)::RegisterTypes.*" "\\1" space "${call}")
  string(REGEX REPLACE "^engine::" "" short ${space})
  set(module vuz_${short})
  if(NOT TARGET ${module})
    message(FATAL_ERROR "register_all_types.cpp calls ${space}::RegisterTypes, "
      "but there is no module ${module} for it")
  endif()
  set(VUZ_REGISTER_NAMESPACE_OF_${module} ${space})
  list(APPEND VUZ_REGISTERING_MODULES ${module})
endforeach()

foreach(d ${VUZ_TEST_DIRS})
  file(RELATIVE_PATH rel ${CMAKE_SOURCE_DIR}/tests ${d})
  string(REPLACE "/" "_" name ${rel})
  file(GLOB srcs ${d}/*_test.cpp)
  add_executable(test_${name} ${srcs})
  target_include_directories(test_${name} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  target_link_libraries(test_${name} PRIVATE vuz_test_core)

  # The module of the folder, or of its nearest parent.
  set(module "")
  set(folder ${rel})
  while(folder AND NOT module)
    get_property(module GLOBAL PROPERTY VUZ_MODULE_OF_${folder})
    get_filename_component(folder ${folder} DIRECTORY)
  endwhile()
  if(module)
    get_target_property(module_links ${module} LINK_LIBRARIES)
    target_link_libraries(test_${name} PRIVATE ${module} ${module_links})
    if(TARGET ${module}_internals)
      target_link_libraries(test_${name} PRIVATE ${module}_internals)
    endif()
  elseif(NOT DEFINED VUZ_TEST_NEEDS_${name})
    message(FATAL_ERROR "tests/${rel} is the folder of no module: "
      "name what its tests link in VUZ_TEST_NEEDS_${name} (cmake/tests.cmake)")
  endif()
  target_link_libraries(test_${name} PRIVATE ${VUZ_TEST_NEEDS_${name}})

  # The fixtures whose headers the folder's files include, or the test
  # headers they include (another folder's fixture among them).
  file(GLOB todo ${d}/*.cpp ${d}/*.h)
  set(scanned "")
  while(todo)
    list(POP_FRONT todo f)
    if(f IN_LIST scanned)
      continue()
    endif()
    list(APPEND scanned ${f})
    file(STRINGS ${f} includes REGEX "^#include \"[^\"]+\"")
    foreach(line ${includes})
      string(REGEX REPLACE "^#include \"([^\"]+)\".*" "\\1" header "${line}")
      if(EXISTS ${CMAKE_SOURCE_DIR}/tests/${header})
        list(APPEND todo ${CMAKE_SOURCE_DIR}/tests/${header})
      endif()
      set(fixture "")
      foreach(entry ${VUZ_TEST_FIXTURE_INCLUDES})
        string(REGEX MATCHALL "[^ ]+" entry "${entry}")
        list(GET entry 0 prefix)
        string(FIND "${header}" "${prefix}" at)
        if(at EQUAL 0)
          list(GET entry 1 fixture)
        endif()
      endforeach()
      if(fixture)
        target_link_libraries(test_${name} PRIVATE ${fixture})
      elseif(header MATCHES "^support/")
        message(FATAL_ERROR "${f} includes ${header}, which belongs to no fixture "
          "(VUZ_TEST_FIXTURE_INCLUDES in cmake/tests.cmake)")
      endif()
    endforeach()
  endwhile()

  # Its main registers the classes of the modules it links.
  vuz_link_closure(test_${name} linked)
  set(declarations "")
  set(registrations "")
  foreach(m ${VUZ_REGISTERING_MODULES})
    if(m IN_LIST linked)
      set(space ${VUZ_REGISTER_NAMESPACE_OF_${m}})
      string(APPEND declarations "namespace ${space} {\nvoid RegisterTypes(engine::TypeRegistry& types);\n}\n")
      string(APPEND registrations "    ${space}::RegisterTypes(types);\n")
    endif()
  endforeach()
  set(registration ${CMAKE_CURRENT_BINARY_DIR}/test_registrations/test_${name}.cpp)
  file(CONFIGURE OUTPUT ${registration} CONTENT
    "// Written by cmake/tests.cmake: the classes of the modules test_${name} links.\n#include \"support/linked_types.h\"\n\n${declarations}\nvoid vztest::RegisterLinkedTypes([[maybe_unused]] engine::TypeRegistry& types) {\n${registrations}}\n")
  target_sources(test_${name} PRIVATE ${registration})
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
