/*
 * Compiles the two stages, links them and records the program's active uniforms. LinkProgram calls
 * Compile once for each stage; on a compile or link failure the GL objects made so far are deleted
 * before the EngineError leaves. The uniform list is filled only after a good link, and sampler
 * units are stored in the program at the same time. GlProgram has no destructor, so the id lives
 * until its holder deletes it.
 */
#include "platform/render/gl/gl_program.h"

#include "platform/core/errors.h"

namespace engine::render {

namespace {

GLuint Compile(GLenum stage, const std::string& source, const std::string& label) {
    GLuint s = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(s, 1, &text, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetShaderiv(s, GL_INFO_LOG_LENGTH, &length);
        // The reported length counts the closing NUL and may be 0, so at least one byte is
        // reserved; the NUL and trailing newlines are trimmed below.
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetShaderInfoLog(s, length, nullptr, log.data());
        glDeleteShader(s);
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        throw EngineError(label + " (" + (stage == GL_VERTEX_SHADER ? "vertex" : "fragment") +
                          " shader) does not compile: " + log);
    }
    return s;
}

bool EndsWith(const std::string& s, const std::string& tail) {
    // Strictly longer, so a name that is nothing but the tail does not match and cutting the tail
    // never leaves an empty name.
    return s.size() > tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

GlProgram LinkProgram(const std::string& vertex, const std::string& fragment,
                      const std::string& label) {
    GLuint vs = Compile(GL_VERTEX_SHADER, vertex, label);
    GLuint fs = 0;
    try {
        fs = Compile(GL_FRAGMENT_SHADER, fragment, label);
    } catch (...) {
        // The vertex shader already exists when the fragment stage throws, and nothing else holds
        // its id.
        glDeleteShader(vs);
        throw;
    }
    GlProgram p;
    p.id = glCreateProgram();
    glAttachShader(p.id, vs);
    glAttachShader(p.id, fs);
    // Locations take effect at the next link, so they must be bound before glLinkProgram.
    glBindAttribLocation(p.id, 0, "position");
    glBindAttribLocation(p.id, 1, "normal");
    glBindAttribLocation(p.id, 2, "texcoord");
    glBindAttribLocation(p.id, 3, "joints");
    glBindAttribLocation(p.id, 4, "weights");
    glLinkProgram(p.id);
    // The shaders are still attached, so GL only marks them and frees them with the program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(p.id, GL_LINK_STATUS, &ok);
    if (!ok) {
        GLint length = 0;
        glGetProgramiv(p.id, GL_INFO_LOG_LENGTH, &length);
        std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
        glGetProgramInfoLog(p.id, length, nullptr, log.data());
        glDeleteProgram(p.id);
        while (!log.empty() && (log.back() == '\0' || log.back() == '\n')) log.pop_back();
        throw EngineError(label + " does not link: " + log);
    }

    GLint count = 0;
    glGetProgramiv(p.id, GL_ACTIVE_UNIFORMS, &count);
    // glUniform1i below writes to the program in use, so this one must be current first.
    glUseProgram(p.id);
    int unit = 0;
    for (GLint i = 0; i < count; ++i) {
        char name[256];
        GLsizei length = 0;
        GLint size = 0;
        GLenum type = 0;
        glGetActiveUniform(p.id, static_cast<GLuint>(i), sizeof name, &length, &size, &type, name);
        GlUniform u;
        u.name.assign(name, static_cast<size_t>(length));
        if (EndsWith(u.name, "[0]")) u.name.resize(u.name.size() - 3);
        // Uniform blocks' members have no location; they are not ours to set.
        u.location = glGetUniformLocation(p.id, u.name.c_str());
        if (u.location < 0) continue;
        u.type = type;
        u.role = UniformRoleOf(u.name, type == GL_SAMPLER_2D);
        if (u.role == UniformRole::Sampler) {
            // Units run from 0 in the order samplers are listed; uniforms skipped above use none
            // up.
            u.unit = unit++;
            glUniform1i(u.location, u.unit);
        }
        p.uniforms.push_back(std::move(u));
    }
    return p;
}

}  // namespace engine::render
