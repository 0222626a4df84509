# Embeds the effects' shader files into the library as built-in shaders named
# "Effects/<file name without .glsl>", so materials can name them from any
# content root. The .glsl files stay the authored source.
function(vuz_embed_shaders target folder prefix)
  file(GLOB shaders CONFIGURE_DEPENDS ${folder}/*.glsl)
  set(out ${CMAKE_BINARY_DIR}/generated/embedded_shaders.cpp)
  set(body "// Generated from ${folder} by cmake/embed_shaders.cmake; do not edit.\n")
  string(APPEND body "#include \"platform/render/shaders/builtin_shaders.h\"\n\nnamespace {\n")
  foreach(f ${shaders})
    get_filename_component(stem ${f} NAME_WE)
    file(READ ${f} text)
    string(MAKE_C_IDENTIFIER ${stem} id)
    string(APPEND body "const bool registered_${id} = engine::render::RegisterBuiltinShader(\"${prefix}/${stem}\", R\"vzshader(${text})vzshader\");\n")
  endforeach()
  string(APPEND body "}  // namespace\n")
  file(CONFIGURE OUTPUT ${out} CONTENT "${body}" @ONLY)
  target_sources(${target} PRIVATE ${out})
endfunction()
