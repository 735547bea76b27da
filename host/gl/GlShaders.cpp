/*
 * Holds the GLSL 3.30 sources as raw string literals: a screen pair for 2D polygons and text in
 * pixel space, and a mesh pair for lit shapes with up to four texture layers. The attribute
 * locations and uniform names in these sources are the contract for the drawing code. It must bind
 * vertex buffers to locations 0 to 5 as declared and set uniforms by exactly these names. The
 * matrix uniforms are read in GL's column-major form.
 */
#include "GlShaders.h"

namespace fxhost::shaders {

// Pixel to NDC example: with screenSize 800 x 600, pixel (400, 0) becomes (0, -1), so the first
// framebuffer row holds the picture's top row.
const char* const kScreenVertex = R"(#version 330 core
layout(location = 0) in vec2 position;
layout(location = 1) in vec2 uv;
layout(location = 2) in vec4 color;
uniform vec2 screenSize;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = uv;
    vColor = color;
    // The picture keeps its top row first, so pixel row 0 is NDC -1.
    gl_Position = vec4(position * 2.0 / screenSize - 1.0, 0.0, 1.0);
}
)";

// mode picks how the texture contributes. In mode 2, a texel with red 0.5 halves the vertex
// colour's alpha and leaves its rgb untouched. Any other mode than 1 or 2 ignores the texture.
const char* const kScreenFragment = R"(#version 330 core
in vec2 vUv;
in vec4 vColor;
uniform sampler2D image;
uniform int mode;
out vec4 fragColor;
void main() {
    vec4 color = vColor;
    if (mode == 1) color *= texture(image, vUv);
    else if (mode == 2) color.a *= texture(image, vUv).r;
    fragColor = color;
}
)";

// Lighting is done in camera space. vPosition is the point after worldView and vNormal the normal
// after normalMatrix; projection affects only gl_Position. All four coordinate sets pass through,
// so each layer can choose its own channel.
const char* const kMeshVertex = R"(#version 330 core
layout(location = 0) in vec3 position;
layout(location = 1) in vec3 normal;
layout(location = 2) in vec2 uv0;
layout(location = 3) in vec2 uv1;
layout(location = 4) in vec2 uv2;
layout(location = 5) in vec2 uv3;
uniform mat4 worldView;
uniform mat4 projection;
uniform mat3 normalMatrix;
out vec3 vPosition;
out vec3 vNormal;
out vec2 vUv0, vUv1, vUv2, vUv3;
void main() {
    vec4 p = worldView * vec4(position, 1.0);
    vPosition = p.xyz;
    vNormal = normalMatrix * normal;
    vUv0 = uv0; vUv1 = uv1; vUv2 = uv2; vUv3 = uv3;
    gl_Position = projection * p;
}
)";

const char* const kMeshFragment = R"(#version 330 core
in vec3 vPosition;
in vec3 vNormal;
in vec2 vUv0, vUv1, vUv2, vUv3;
uniform vec4 diffuse;
uniform vec4 ambient;
uniform vec4 specular;
uniform vec4 emissive;
uniform float power;
uniform vec3 sceneAmbient;
uniform int layerCount;
uniform int layerBlend[4];     // 0 replace, 1 add, 3 mix by the layer's alpha
uniform int layerSource[4];    // 0 white, 1 the lit diffuse colour
uniform int layerTextured[4];
uniform int layerChannel[4];
uniform sampler2D layerTexture0, layerTexture1, layerTexture2, layerTexture3;
out vec4 fragColor;

vec2 channelUv(int channel) {
    if (channel == 1) return vUv1;
    if (channel == 2) return vUv2;
    if (channel == 3) return vUv3;
    return vUv0;
}

vec4 applyLayer(int i, vec4 texel, vec4 base, vec4 result) {
    vec4 color = (layerSource[i] == 1 ? base : vec4(1.0)) * (layerTextured[i] != 0 ? texel : vec4(1.0));
    if (layerBlend[i] == 1) return vec4(result.rgb + color.rgb, result.a);
    if (layerBlend[i] == 3) return vec4(mix(result.rgb, color.rgb, color.a), result.a);
    return color;
}

void main() {
    // One white directional light from above left of the camera, over its
    // shoulder; faces seen from behind are lit as their front.
    const vec3 toLight = normalize(vec3(-0.45, 0.55, -0.70));
    vec3 toEye = normalize(-vPosition);
    float len = length(vNormal);
    vec3 n = len > 0.0 ? vNormal / len : toEye;
    if (dot(n, toEye) < 0.0) n = -n;
    float diffuseLight = max(dot(n, toLight), 0.0);
    // The light is 0.8 white, so that light and ambient together rarely saturate.
    vec3 lit = emissive.rgb + ambient.rgb * sceneAmbient + diffuse.rgb * 0.8 * diffuseLight;
    if (power > 0.0) lit += specular.rgb * pow(max(dot(n, normalize(toLight + toEye)), 0.0), power);
    vec4 base = vec4(lit, diffuse.a);
    vec4 result = base;
    if (layerCount > 0) result = applyLayer(0, texture(layerTexture0, channelUv(layerChannel[0])), base, result);
    if (layerCount > 1) result = applyLayer(1, texture(layerTexture1, channelUv(layerChannel[1])), base, result);
    if (layerCount > 2) result = applyLayer(2, texture(layerTexture2, channelUv(layerChannel[2])), base, result);
    if (layerCount > 3) result = applyLayer(3, texture(layerTexture3, channelUv(layerChannel[3])), base, result);
    fragColor = clamp(result, 0.0, 1.0);
}
)";

}  // namespace fxhost::shaders
