# The engine's modules and the behaviour folders, one static library each.
#
#   target               folders (under src/)                 links (PUBLIC | PRIVATE)
#   vuz_core             platform/core, platform/math         glm
#   vuz_routine          platform/routine                     core
#   vuz_tween            platform/tween                       core
#   vuz_render           platform/render, render/shaders      core
#   vuz_render_gl        platform/render/gl                   render, GLES | EGL
#   vuz_render_recording platform/render/recording            render
#   vuz_anim             platform/anim                        core | render
#   vuz_input            platform/input                       core
#   vuz_media            platform/media, media/ffmpeg         core | render, FFmpeg
#                        (the FFmpeg back end's headers are internal)
#   vuz_particles        platform/media/particles             core | render
#   vuz_ui               platform/ui                          core, render | input, stb
#   vuz_ar               platform/ar                          core
#   vuz_ar_replay        platform/ar/replay                   ar | core, input, content
#                                                             (its JSON parser), JSON
#   vuz_ar_opencv        platform/ar/opencv                   ar, render | core, content (its
#                                                             picture reader), OpenCV
#                        (the OpenCV pieces' headers are internal)
#   vuz_capture          platform/capture                     render | media (its FFmpeg
#                                                             support), FFmpeg, avdevice
#   vuz_window           platform/window                      render | SDL2
#   vuz_timeline         platform/timeline                    core | anim, media
#   vuz_physics          platform/physics, physics/bullet     core, render | Bullet
#                        (the Bullet back end's header is internal)
#   vuz_services         platform/services                    core | anim, ar, input, media,
#                                                             particles, physics, routine,
#                                                             timeline, tween, ui
#   vuz_content          platform/content                     core, render | anim, media,
#                                                             timeline, JSON, libpng,
#                                                             libjpeg, OpenEXR, zlib
#   vuz_effects          effects (and its embedded shaders)   core | render
#   vuz_overlay          overlay                              core, anim, routine, ui |
#                                                             input, tween
#   vuz_ar_behaviours    ar                                   core, ar, effects, physics, render |
#                                                             tween
#   vuz_misc             misc (helpers and test tools)        core, anim, media, particles,
#                                                             render, ui, input
#   vuz_slope            slope, slope/scenes                  core, anim, ar, media,
#                                                             particles, render, routine,
#                                                             tween | effects, overlay,
#                                                             ar_behaviours, misc
#   vuz_facade           facade, facade/bubble                core, timeline, ui, input |
#                                                             ar_behaviours
#   vuz_vat              vat                                  core, timeline | render
#   vuz_motion           motion                               core, media, render |
#                                                             effects, ar_behaviours, tween
#   vuz_modules          modules (RegisterAllTypes)           every module above
#
# Each module compiles against include roots, never against src/: its own root
# (${VUZ_INCLUDE_ROOT}/<target>/, links to its headers under their usual
# spelling, "platform/render/material.h") and the roots of the modules it
# links. A header of a module it does not link, a back end for instance, is
# then not found: the compiler holds the layering. Sub-folders that are
# modules of their own are not part of their parent's root.
#
# A module's INTERNAL headers go to a second root, <target>_internals/, that
# only the module, its tests and the programs that link <target>_internals
# see (content keeps its JSON readers there, so that no header its users see
# includes the JSON library).
set(VUZ_INCLUDE_ROOT ${CMAKE_BINARY_DIR}/include)

# Settings every module and every program on them share.
add_library(vuz_base INTERFACE)
target_compile_definitions(vuz_base INTERFACE GLM_FORCE_XYZW_ONLY GLM_ENABLE_EXPERIMENTAL)
target_link_libraries(vuz_base INTERFACE glm::glm)

# Behaviour folders also see no back end that lives among the system headers
# (JSON, EGL, GL ES): a forced include poisons their names.
set(VUZ_BEHAVIOUR_GUARD ${CMAKE_SOURCE_DIR}/cmake/behaviour_guard.h)

# vuz_module(NAME DIRS dir... [PUBLIC dep...] [PRIVATE dep...]
#            [INTERNAL_HEADERS file...] [BEHAVIOUR])
function(vuz_module name)
  cmake_parse_arguments(M "BEHAVIOUR" "" "DIRS;PUBLIC;PRIVATE;INTERNAL_HEADERS" ${ARGN})
  set(root ${VUZ_INCLUDE_ROOT}/${name})
  set(internal_root ${VUZ_INCLUDE_ROOT}/${name}_internals)
  file(REMOVE_RECURSE ${root} ${internal_root})
  set(sources "")
  foreach(dir ${M_DIRS})
    file(GLOB dir_sources CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp)
    list(APPEND sources ${dir_sources})
    file(GLOB headers CONFIGURE_DEPENDS ${CMAKE_SOURCE_DIR}/src/${dir}/*.h)
    foreach(h ${headers})
      get_filename_component(file ${h} NAME)
      if(file IN_LIST M_INTERNAL_HEADERS)
        set(link ${internal_root}/${dir}/${file})
      else()
        set(link ${root}/${dir}/${file})
      endif()
      get_filename_component(link_dir ${link} DIRECTORY)
      file(MAKE_DIRECTORY ${link_dir})
      file(CREATE_LINK ${h} ${link} SYMBOLIC)
    endforeach()
    set_property(GLOBAL PROPERTY VUZ_MODULE_OF_${dir} ${name})
  endforeach()
  add_library(${name} STATIC ${sources})
  target_include_directories(${name} PUBLIC ${root})
  target_link_libraries(${name} PUBLIC vuz_base ${M_PUBLIC} PRIVATE ${M_PRIVATE})
  if(M_INTERNAL_HEADERS)
    target_include_directories(${name} PRIVATE ${internal_root})
    add_library(${name}_internals INTERFACE)
    target_include_directories(${name}_internals INTERFACE ${internal_root})
    target_link_libraries(${name}_internals INTERFACE ${name} ${M_PRIVATE})
  endif()
  if(M_BEHAVIOUR)
    target_compile_options(${name} PRIVATE -include ${VUZ_BEHAVIOUR_GUARD})
    set_property(GLOBAL APPEND PROPERTY VUZ_BEHAVIOUR_MODULES ${name})
  endif()
  vuz_warnings(${name})
  set_property(GLOBAL APPEND PROPERTY VUZ_MODULES ${name})
endfunction()

vuz_module(vuz_core DIRS platform/core platform/math)
vuz_module(vuz_routine DIRS platform/routine PUBLIC vuz_core)
vuz_module(vuz_tween DIRS platform/tween PUBLIC vuz_core)
vuz_module(vuz_render DIRS platform/render platform/render/shaders PUBLIC vuz_core)
vuz_module(vuz_render_gl DIRS platform/render/gl
  PUBLIC vuz_render PkgConfig::GLES PRIVATE PkgConfig::EGL)
vuz_module(vuz_render_recording DIRS platform/render/recording PUBLIC vuz_render)
vuz_module(vuz_anim DIRS platform/anim PUBLIC vuz_core PRIVATE vuz_render)
vuz_module(vuz_input DIRS platform/input PUBLIC vuz_core)
vuz_module(vuz_media DIRS platform/media platform/media/ffmpeg
  PUBLIC vuz_core PRIVATE vuz_render vuz_ffmpeg
  INTERNAL_HEADERS ffmpeg_mp4_writer.h ffmpeg_support.h ffmpeg_video_decoder.h
  frame_conversion.h)
vuz_module(vuz_particles DIRS platform/media/particles PUBLIC vuz_core PRIVATE vuz_render)
vuz_module(vuz_ui DIRS platform/ui PUBLIC vuz_core vuz_render PRIVATE vuz_input vuz_stb)
vuz_module(vuz_ar DIRS platform/ar PUBLIC vuz_core)
vuz_module(vuz_ar_replay DIRS platform/ar/replay
  PUBLIC vuz_ar PRIVATE vuz_core vuz_input vuz_content_internals nlohmann_json::nlohmann_json)
vuz_module(vuz_ar_opencv DIRS platform/ar/opencv
  PUBLIC vuz_ar vuz_render PRIVATE vuz_core vuz_content vuz_opencv
  INTERNAL_HEADERS find_check.h find_rule.h orb_features.h picture_rating.h planar_detector.h
                   planar_pose.h seeded_rng.h simulated_view.h spread_features.h target_picture.h
                   target_database.h
                   target_database_file.h target_track.h vocabulary_index.h)
vuz_module(vuz_capture DIRS platform/capture
  PUBLIC vuz_render PRIVATE vuz_media_internals vuz_ffmpeg PkgConfig::AVDEVICE)
vuz_module(vuz_window DIRS platform/window PUBLIC vuz_render PRIVATE PkgConfig::SDL2)
vuz_module(vuz_timeline DIRS platform/timeline PUBLIC vuz_core PRIVATE vuz_anim vuz_media)
vuz_module(vuz_physics DIRS platform/physics platform/physics/bullet
  PUBLIC vuz_core vuz_render PRIVATE vuz_bullet INTERNAL_HEADERS bullet_scene.h)
vuz_module(vuz_services DIRS platform/services PUBLIC vuz_core
  PRIVATE vuz_anim vuz_ar vuz_input vuz_media vuz_particles vuz_physics vuz_routine
          vuz_timeline vuz_tween vuz_ui)
vuz_module(vuz_content DIRS platform/content
  PUBLIC vuz_core vuz_render
  PRIVATE vuz_anim vuz_media vuz_timeline nlohmann_json::nlohmann_json PNG::PNG
          JPEG::JPEG vuz_openexr ZLIB::ZLIB
  INTERNAL_HEADERS json_file.h field_reader.h scene_builder.h scene_writer.h material_file.h
                   asset_references.h gltf_model.h)

vuz_module(vuz_effects DIRS effects PUBLIC vuz_core PRIVATE vuz_render BEHAVIOUR)
include(${CMAKE_SOURCE_DIR}/cmake/embed_shaders.cmake)
vuz_embed_shaders(vuz_effects ${CMAKE_SOURCE_DIR}/src/effects/shaders Effects
  effects/embedded_shaders.h effects::RegisterEmbeddedShaders)
vuz_module(vuz_overlay DIRS overlay PUBLIC vuz_core vuz_anim vuz_routine vuz_ui
  PRIVATE vuz_input vuz_tween BEHAVIOUR)
vuz_module(vuz_ar_behaviours DIRS ar
  PUBLIC vuz_core vuz_ar vuz_effects vuz_physics vuz_render PRIVATE vuz_tween BEHAVIOUR)
vuz_module(vuz_misc DIRS misc
  PUBLIC vuz_core vuz_anim vuz_media vuz_particles vuz_render vuz_ui vuz_input BEHAVIOUR)
vuz_module(vuz_slope DIRS slope slope/scenes
  PUBLIC vuz_core vuz_anim vuz_ar vuz_media vuz_particles vuz_render vuz_routine vuz_tween
  PRIVATE vuz_effects vuz_overlay vuz_ar_behaviours vuz_misc BEHAVIOUR)
vuz_module(vuz_facade DIRS facade facade/bubble
  PUBLIC vuz_core vuz_timeline vuz_ui vuz_input PRIVATE vuz_ar_behaviours BEHAVIOUR)
vuz_module(vuz_vat DIRS vat PUBLIC vuz_core vuz_timeline PRIVATE vuz_render BEHAVIOUR)
vuz_module(vuz_motion DIRS motion
  PUBLIC vuz_core vuz_media vuz_render PRIVATE vuz_effects vuz_ar_behaviours vuz_tween BEHAVIOUR)

# The aggregate: RegisterAllTypes, and every module for the programs on it.
get_property(VUZ_ALL_MODULES GLOBAL PROPERTY VUZ_MODULES)
vuz_module(vuz_modules DIRS modules PUBLIC ${VUZ_ALL_MODULES})

# The vocabulary index compares binary descriptors by their bit counts: with
# the processor's own instruction instead of a software count on x86-64 (every
# x86-64 processor since 2008 has it).
if(CMAKE_SYSTEM_PROCESSOR MATCHES "x86_64|AMD64")
  set_source_files_properties(${CMAKE_SOURCE_DIR}/src/platform/ar/opencv/vocabulary_index.cpp
    PROPERTIES COMPILE_OPTIONS -mpopcnt)
endif()
