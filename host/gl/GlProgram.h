// A linked GLSL program with its uniform locations looked up by name.
#pragma once

#include "GlHeaders.h"

namespace fxhost {

class GlProgram {
public:
    // Throws std::runtime_error with the compiler's log when a stage fails.
    GlProgram(const char* vertexSource, const char* fragmentSource);
    ~GlProgram();
    GlProgram(const GlProgram&) = delete;
    GlProgram& operator=(const GlProgram&) = delete;

    GLuint Id() const { return program_; }
    GLint Uniform(const char* name) const { return glGetUniformLocation(program_, name); }

private:
    GLuint program_ = 0;
};

}  // namespace fxhost
