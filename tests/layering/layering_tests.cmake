# Each case compiles a one-line source that includes HEADER with everything a
# source of MODULE compiles with (its include roots, definitions and options,
# the behaviour guard among them) and expects it to compile, to fail because
# the header is not found (out of the module's include roots), or to fail on a
# name the behaviour guard poisons (system-wide back-end headers). The
# controls prove the probe itself compiles, so a failure is the header's.
#
#   module             header                                          expected
set(VUZ_LAYERING_CASES
  "vuz_slope           platform/render/gl/gl_device.h                    missing"
  "vuz_slope           platform/render/recording/recording_device.h      missing"
  "vuz_effects         platform/render/gl/egl_context.h                  missing"
  "vuz_ar_behaviours   platform/ar/replay/session_replay.h               missing"
  "vuz_overlay         platform/content/content_loader.h                 missing"
  "vuz_slope           platform/content/json_file.h                      missing"
  "vuz_slope           opencv2/core.hpp                                  missing"
  "vuz_slope           nlohmann/json.hpp                                 poisoned"
  "vuz_effects         EGL/egl.h                                         poisoned"
  "vuz_overlay         GLES3/gl31.h                                      poisoned"
  "vuz_facade          platform/media/ffmpeg/ffmpeg_video_decoder.h      missing"
  "vuz_misc            platform/physics/bullet/bullet_scene.h            missing"
  "vuz_ar_behaviours   btBulletCollisionCommon.h                         missing"
  "vuz_misc            libavformat/avformat.h                            poisoned"
  "vuz_facade          libavcodec/avcodec.h                              poisoned"
  "vuz_motion          platform/media/ffmpeg/ffmpeg_video_decoder.h      missing"
  "vuz_slope           platform/window/window.h                          missing"
  "vuz_overlay         SDL.h                                             missing"
  "vuz_misc            platform/capture/camera_capture.h                 missing"
  "vuz_core            platform/routine/routine.h                        missing"
  "vuz_core            platform/tween/tween.h                            missing"
  "vuz_media           platform/anim/animator.h                          missing"
  "vuz_media           platform/media/particles/particle_system.h        missing"
  "vuz_content         platform/ui/ui_text.h                             missing"
  "vuz_misc            slope/slope_controller.h                          missing"
  "vuz_misc            facade/timeline_animation_player.h                missing"
  "vuz_facade          platform/timeline/playable_director.h             compiles"
  "vuz_ar_behaviours   platform/physics/physics.h                        compiles"
  "vuz_slope           platform/core/engine.h                            compiles"
  "vuz_slope           platform/render/material.h                        compiles"
  "vuz_effects         platform/render/graphics.h                        compiles"
  "vuz_ar_behaviours   platform/ar/image_target.h                        compiles"
  "vuz_overlay         platform/ui/image.h                               compiles")

foreach(case ${VUZ_LAYERING_CASES})
  string(REGEX REPLACE " +" ";" fields "${case}")
  list(GET fields 0 module)
  list(GET fields 1 header)
  list(GET fields 2 expect)
  string(MAKE_C_IDENTIFIER "${module}_${header}" id)
  add_test(NAME layering.${expect}.${id}
    COMMAND ${CMAKE_COMMAND}
      -DCXX=${CMAKE_CXX_COMPILER}
      "-DINCLUDES=$<JOIN:$<TARGET_PROPERTY:${module},INCLUDE_DIRECTORIES>,|>"
      "-DDEFINES=$<JOIN:$<TARGET_PROPERTY:${module},COMPILE_DEFINITIONS>,|>"
      "-DOPTIONS=$<JOIN:$<TARGET_PROPERTY:${module},COMPILE_OPTIONS>,|>"
      -DHEADER=${header} -DEXPECT=${expect}
      -DWORK=${CMAKE_BINARY_DIR}/layering/${id}
      -P ${CMAKE_CURRENT_LIST_DIR}/check_include.cmake)
  set_tests_properties(layering.${expect}.${id} PROPERTIES LABELS layering)
endforeach()
