# Benchmarks: one Google Benchmark program per bench/*.cpp; `make bench` runs them.
file(GLOB VUZ_BENCH_FILES CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/bench/*_bench.cpp)
set(VUZ_BENCH_TARGETS "")
foreach(f ${VUZ_BENCH_FILES})
  get_filename_component(n ${f} NAME_WE)
  add_executable(${n} EXCLUDE_FROM_ALL ${f})
  target_link_libraries(${n} PRIVATE vuz_modules vuz_render_gl vuz_render_recording
    benchmark::benchmark)
  target_compile_definitions(${n} PRIVATE VUZ_SOURCE_DIR="${CMAKE_SOURCE_DIR}")
  if(n STREQUAL tracker_bench)
    # It times the tracker's internal pieces, on the tests' synthetic pictures.
    target_link_libraries(${n} PRIVATE vuz_ar_opencv_internals vuz_opencv)
    target_include_directories(${n} PRIVATE ${CMAKE_SOURCE_DIR}/tests)
  endif()
  if(n STREQUAL content_bench)
    # OpenCV's decoder is the yardstick of content's picture reader.
    target_link_libraries(${n} PRIVATE vuz_opencv)
  endif()
  if(n STREQUAL photo_tracker_bench)
    # It measures the whole tracker on targets cut from packaged photographs.
    target_link_libraries(${n} PRIVATE vuz_tool_common vuz_ar_opencv_internals vuz_opencv)
    target_include_directories(${n} PRIVATE ${CMAKE_SOURCE_DIR}/tests ${CMAKE_SOURCE_DIR}/tools)
  endif()
  if(n STREQUAL real_photo_bench)
    # It scores the finders on the content tools' real-photo set.
    target_link_libraries(${n} PRIVATE vuz_tool_common vuz_ar_opencv_internals vuz_opencv)
  endif()
  if(n STREQUAL frame_bench)
    # It loads the slope example as the player does, with its recorded walk.
    target_link_libraries(${n} PRIVATE vuz_content vuz_ar_replay)
  endif()
  if(n STREQUAL player_bench)
    # It runs the player itself, as a user does, and reads its summary.
    add_dependencies(${n} vuruz_player)
  endif()
  vuz_warnings(${n})
  list(APPEND VUZ_BENCH_TARGETS ${n})
endforeach()
add_custom_target(benchmarks DEPENDS ${VUZ_BENCH_TARGETS})
