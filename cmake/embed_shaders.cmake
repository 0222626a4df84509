# Embeds the effects' shader files into a module as built-in shaders named
# "<prefix>/<file name without .glsl>", so materials can name them from any
# content root. The .glsl files stay the authored source. The generated file
# defines `void <function>()`, declared in `header`, which registers them; the
# module's RegisterTypes calls it.
function(vuz_embed_shaders target folder prefix header function)
  file(GLOB shaders CONFIGURE_DEPENDS ${folder}/*.glsl)
  set(out ${CMAKE_BINARY_DIR}/generated/${target}_embedded_shaders.cpp)
  set(body "// Generated from ${folder} by cmake/embed_shaders.cmake; do not edit.\n")
  string(APPEND body "#include \"${header}\"\n\n")
  string(APPEND body "#include \"platform/render/shaders/builtin_shaders.h\"\n\n")
  string(APPEND body "void ${function}() {\n")
  foreach(f ${shaders})
    get_filename_component(stem ${f} NAME_WE)
    file(READ ${f} text)
    string(APPEND body "    engine::render::RegisterBuiltinShader(\"${prefix}/${stem}\", R\"vzshader(${text})vzshader\");\n")
  endforeach()
  string(APPEND body "}\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}" @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
