// The drawable shape as the host reads it. The module registers a shape with
// SystemHandler::RegisterGeometry (slot 25); from then on the host reads it in
// place through the virtual operations below, by slot, until it releases the
// handle (slot 26). The module keeps the object alive for that whole time.
//
// Reference for host authors: docs/hosting.md.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Engine.h"

namespace fx {

// One triangle: three vertex indices and an index into the material list.
struct Face {
    std::uint32_t a, b, c;
    std::uint32_t material;
};
static_assert(sizeof(Face) == 16);

// One (u, v) pair of a texture-coordinate channel.
struct TexCoord {
    float u, v;
};
static_assert(sizeof(TexCoord) == 8);

enum class BlendMode : std::uint32_t { Normal = 0, Add = 1, Alpha = 3 };
enum class ColorSource : std::uint32_t { Unit = 0, Diffuse = 1 };

// One texture layer of a material.
struct MaterialLayer {
    BlendMode blend = BlendMode::Normal;
    ColorSource source = ColorSource::Unit;
    std::uint32_t texture = 0;  // host texture handle (slot 17); 0 means none
    std::uint32_t channel = 0;  // texture-coordinate channel the layer reads
};
static_assert(sizeof(MaterialLayer) == 16);

// Colours are (red, green, blue, alpha), in the order the host's material takes
// them; their meaning and that of `power` belong to the host.
struct Material {
    std::string name;
    float color1[4] = {};
    float color2[4] = {};
    float color3[4] = {};
    float color4[4] = {};
    float power = 0;
    std::vector<MaterialLayer> layers;
};

// Host-read view of a shape. Address operations return the element inside a
// contiguous list: element i + 1 follows element i directly. No index is
// checked; the host keeps every index below the matching count. An address
// stays valid until the module next runs the effect that owns the shape (its
// Render, Init, Close or destruction), which may change or move the lists.
class GeometryInterface {
public:
    virtual std::uint32_t VertexCount() const = 0;                                    // slot 0
    virtual const Point3* GetVertex(std::uint32_t i) const = 0;                       // slot 1
    virtual std::uint32_t SuppliedNormalCount() const = 0;                            // slot 2
    virtual const Point3* GetSuppliedNormal(std::uint32_t i) const = 0;               // slot 3
    virtual std::uint32_t MaterialCount() const = 0;                                  // slot 4
    virtual const Material* GetMaterial(std::uint32_t i) const = 0;                   // slot 5
    virtual std::uint32_t UVChannelCount() const = 0;                                 // slot 6
    virtual const TexCoord* GetUV(std::uint32_t channel, std::uint32_t vertex) const = 0;  // slot 7
    virtual std::uint32_t FaceCount() const = 0;                                      // slot 8
    virtual const Face* GetFace(std::uint32_t i) const = 0;                           // slot 9
    virtual std::uint32_t NormalCount() const = 0;                                    // slot 10
    virtual const Point3* GetNormal(std::uint32_t i) const = 0;                       // slot 11
    // Slots 12-16: change flags. The module sets them to true whenever it
    // changes the data and never clears them; the host clears them after it has
    // read the new data. SetFacesChanged(true) also sorts the faces by material
    // when there are two or more materials.
    virtual bool SetVerticesChanged(bool changed) = 0;                                // slot 12
    virtual bool VerticesChanged() const = 0;                                         // slot 13
    virtual void SetFacesChanged(bool changed) = 0;                                   // slot 14
    virtual bool FacesChanged() const = 0;                                            // slot 15
    virtual bool ExtraFlag() const = 0;                                               // slot 16

protected:
    // The host never destroys a shape; its owner in the module does.
    ~GeometryInterface() = default;
};

}  // namespace fx
