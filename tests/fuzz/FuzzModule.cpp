// The module driven through its binary contract as any host may drive it, from
// fuzzer bytes: effects and how many instances, every descriptor key and some
// unknown ones set to hostile texts, object keys to live instances, null or the
// host, then Init, Prepare, frames at odd times and phases with debug keys and
// the input gate changing and parameters set between frames, Close and
// destruction in reverse order. The host answers odd displays, refuses
// textures at random and reads every registered shape back as a host does.
// The camera and mesh files of the run come from the input too; the run works
// in a private folder, so "dat/cara.imh" and "path.cam" are the input's.
#include <fuzzer/FuzzedDataProvider.h>
#include <unistd.h>

#include <array>
#include <cmath>
#include <cstdarg>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <limits>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "plugin/Engine.h"
#include "plugin/EffectDescriptor.h"

namespace {

// Stops the run with the broken condition named.
#define Require(condition) \
    ((condition) ? void() : (std::fprintf(stderr, "%s:%d: %s\n", __FILE__, __LINE__, #condition), std::abort()))

// Keeps reads of the module's data from being optimised away.
volatile float gSink;

void Touch(const float* values, std::size_t count) {
    float sum = 0;
    for (std::size_t i = 0; i < count; ++i) sum += values[i];
    gSink = sum;
}

std::string ReadRepositoryFile(const char* relative) {
    std::ifstream in(std::string(FX_SOURCE_DIR) + "/" + relative, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    Require(!bytes.str().empty());
    return bytes.str();
}

// The run's folder, made once per process and made the working directory.
void EnterPrivateFolder() {
    static const bool entered = [] {
        char pattern[] = "/tmp/fuzz_module_XXXXXX";
        Require(mkdtemp(pattern) != nullptr);
        Require(chdir(pattern) == 0);
        std::filesystem::create_directory("dat");
        // Removed at exit with everything in it.
        static const std::string folder = pattern;
        std::atexit([] { std::filesystem::remove_all(folder); });
        return true;
    }();
    (void)entered;
}

void WriteFile(const char* path, const std::string& bytes) {
    std::FILE* file = std::fopen(path, "wb");
    Require(file != nullptr);
    if (!bytes.empty()) Require(std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size());
    std::fclose(file);
}

// A valid file of the repository, the input's bytes, or the valid file cut or
// with a byte changed by the input.
std::string FileBytes(FuzzedDataProvider& in, const std::string& valid) {
    switch (in.ConsumeIntegralInRange(0, 3)) {
    case 0:
        return valid;
    case 1:
        return valid.substr(0, in.ConsumeIntegralInRange<std::size_t>(0, valid.size()));
    case 2: {
        std::string changed = valid;
        changed[in.ConsumeIntegralInRange<std::size_t>(0, valid.size() - 1)] = in.ConsumeIntegral<char>();
        return changed;
    }
    default:
        return in.ConsumeRandomLengthString(4096);
    }
}

// A host with answers chosen by the input.
class FuzzHost : public fx::SystemHandler {
public:
    explicit FuzzHost(FuzzedDataProvider& in) : in_(in) {
        static constexpr std::array<std::array<std::uint32_t, 2>, 7> kSizes = {
            {{640, 480}, {0, 0}, {1, 1}, {65535, 1}, {1, 65535}, {0, 480}, {7, 3}}};
        const auto size = kSizes[in.ConsumeIntegralInRange<std::size_t>(0, kSizes.size() - 1)];
        display_ = {};
        display_.width = size[0];
        display_.height = size[1];
        display_.reserved2 = 32;
        display_.redBits = display_.greenBits = display_.blueBits = 8;
        display_.redShift = 16;
        display_.greenShift = 8;
        display_.blueShift = 0;
        if (in.ConsumeBool()) {  // any pixel layout at all
            display_.redBits = in.ConsumeIntegral<std::uint8_t>();
            display_.greenShift = in.ConsumeIntegral<std::uint8_t>();
            display_.blueBits = in.ConsumeIntegral<std::uint32_t>();
        }
        refuseTextures_ = in.ConsumeIntegralInRange(0, 2);  // never, sometimes, always
        refuseShapes_ = in.ConsumeBool();
    }

    ~FuzzHost() override {
        // Every shape the module registered it released again.
        for (const Shape& shape : shapes_) Require(shape.geometry == nullptr);
    }

    void Message(const char* format, ...) override {
        va_list args;
        va_start(args, format);
        Format(format, args);
        va_end(args);
    }
    void QueryDisplay(fx::DisplayInfo* info, int) override {
        Require(info != nullptr);
        *info = display_;
    }
    void BeginDraw() override { Require(!drawing_), drawing_ = true; }
    int EndDraw() override {
        Require(drawing_);
        drawing_ = false;
        return 0;
    }
    void CopyPictureToTexture(int, fx::TextureHandle texture, int, int, int, int, int, int, int, int) override {
        Require(texture == 0 || textures_.count(texture) == 1);
    }
    void ClearBuffers(std::uint32_t, int, int, int, int) override {}
    void DrawText(int, int, std::uint32_t, const char* format, ...) override {
        va_list args;
        va_start(args, format);
        Format(format, args);
        va_end(args);
    }
    void SetRenderState(std::uint32_t, std::uint32_t) override {}
    fx::TextureHandle LoadTexture(const char* fileName, int width, int height, int) override {
        // A file name is read; an empty texture needs 1 to 8192 texels a side.
        if (fileName != nullptr) gSink = static_cast<float>(std::string(fileName).size());
        else if (width < 1 || height < 1 || width > 8192 || height > 8192) return 0;
        if (refuseTextures_ == 2 || (refuseTextures_ == 1 && in_.ConsumeBool())) return 0;
        textures_.insert(nextTexture_);
        return nextTexture_++;
    }
    void FreeTexture(fx::TextureHandle texture) override {
        // 0 may be passed on; a handle is freed once.
        Require(texture == 0 || textures_.erase(texture) == 1);
    }
    void DrawPolygon(const fx::ScreenVertex* vertices, int count) override {
        Require(count >= 0 && count <= 64 && (count == 0 || vertices != nullptr));
        if (count > 0) Touch(&vertices[0].x, static_cast<std::size_t>(count) * sizeof(fx::ScreenVertex) / sizeof(float));
    }
    fx::MeshHandle RegisterGeometry(fx::GeometryInterface* geometry) override {
        if (geometry == nullptr || (refuseShapes_ && in_.ConsumeBool())) return 0;
        shapes_.push_back({geometry});
        ReadShape(shapes_.back());
        return static_cast<fx::MeshHandle>(shapes_.size());
    }
    void ReleaseGeometry(fx::MeshHandle handle) override {
        Require(handle >= 1 && handle <= shapes_.size() && shapes_[handle - 1].geometry != nullptr);
        shapes_[handle - 1].geometry = nullptr;
    }
    int DrawGeometry(fx::MeshHandle handle) override {
        if (handle == 0) return 0;
        Require(handle <= shapes_.size() && shapes_[handle - 1].geometry != nullptr);
        Shape& shape = shapes_[handle - 1];
        if (shape.geometry->VerticesChanged() || shape.geometry->FacesChanged()) ReadShape(shape);
        if (camera_ != nullptr) Touch(&camera_->matrix.m[0][0], 12);
        return 0;
    }
    void SetWorldTransform(const fx::Matrix* world) override {
        Require(world != nullptr);
        Touch(&world->m[0][0], 12);
    }
    void SetCamera(const fx::CameraRecord* camera) override { camera_ = camera; }

    void ForgetCamera() { camera_ = nullptr; }

private:
    struct Shape {
        fx::GeometryInterface* geometry;
    };

    // Formats a message or text as a host shows it (the sanitizers check the
    // arguments against the format).
    static void Format(const char* format, va_list args) {
        Require(format != nullptr);
        char text[4096];
        std::vsnprintf(text, sizeof text, format, args);
        gSink = static_cast<float>(text[0]);
    }

    // As a host reads a shape: every list from its first element's address, and
    // for each face whose corners and material exist, what its corners name.
    static void ReadShape(Shape& shape) {
        fx::GeometryInterface& g = *shape.geometry;
        const std::uint32_t vertices = g.VertexCount();
        const std::uint32_t channels = g.UVChannelCount();
        const std::uint32_t materials = g.MaterialCount();
        const std::uint32_t faces = g.FaceCount();
        const fx::Point3* positions = vertices > 0 ? g.GetVertex(0) : nullptr;
        const fx::Point3* normals = vertices > 0 && g.NormalCount() == vertices ? g.GetNormal(0) : nullptr;
        const fx::Point3* supplied =
            vertices > 0 && g.SuppliedNormalCount() == vertices ? g.GetSuppliedNormal(0) : nullptr;
        std::vector<const fx::TexCoord*> uvs;
        for (std::uint32_t c = 0; c < channels && vertices > 0; ++c) uvs.push_back(g.GetUV(c, 0));
        for (const fx::Point3* list : {positions, normals, supplied})
            if (list != nullptr) Touch(&list[0].x, 3 * static_cast<std::size_t>(vertices));
        for (const fx::TexCoord* list : uvs) Touch(&list[0].u, 2 * static_cast<std::size_t>(vertices));
        for (std::uint32_t m = 0; m < materials; ++m) {
            const fx::Material* material = g.GetMaterial(m);
            Require(material != nullptr);
            Touch(material->color1, 4 * 4 + 1);
            for (const fx::MaterialLayer& layer : material->layers) gSink = static_cast<float>(layer.channel + layer.texture);
        }
        const fx::Face* list = faces > 0 ? g.GetFace(0) : nullptr;
        for (std::uint32_t f = 0; f < faces; ++f) {
            const fx::Face& face = list[f];
            if (face.a >= vertices || face.b >= vertices || face.c >= vertices || face.material >= materials) continue;
            for (std::uint32_t corner : {face.a, face.b, face.c}) {
                Touch(&positions[corner].x, 3);
                if (normals != nullptr) Touch(&normals[corner].x, 3);
                for (const fx::TexCoord* channel : uvs) Touch(&channel[corner].u, 2);
            }
        }
        g.SetVerticesChanged(false);
        g.SetFacesChanged(false);
    }

    FuzzedDataProvider& in_;
    fx::DisplayInfo display_;
    int refuseTextures_ = 0;
    bool refuseShapes_ = false;
    bool drawing_ = false;
    std::set<fx::TextureHandle> textures_;
    fx::TextureHandle nextTexture_ = 1;
    std::vector<Shape> shapes_;
    const fx::CameraRecord* camera_ = nullptr;
};

// Texts a user or a careless host may hand over.
std::string HostileText(FuzzedDataProvider& in) {
    static const std::vector<std::string> kTexts = {
        "nan", "NaN", "-nan", "inf", "-inf", "infinity", "1e39", "-1e39", "1e-45", "1e-320", "3.4028236e38",
        "2147483648", "-2147483649", "4294967296", "1e300", "0", "-0", "", " ", "7", "-1", "0.5", "3x", "true",
        "false", "TRUE", "%s%s%s%n%x%p", "%999999999d", "path.cam", "dat/cara.imh", ".", "/", "/nonexistent",
        "\xff\xfe\x80\xbf\xe9", std::string(199, 'w'), std::string(200, 'w'), std::string(5000, '9'),
        std::string(3000, '%'), "1" + std::string(400, '0'), "0x1p128", "100000", "65536", "8193", "-65536",
    };
    if (in.ConsumeBool()) return in.ConsumeRandomLengthString(300);
    return kTexts[in.ConsumeIntegralInRange<std::size_t>(0, kTexts.size() - 1)];
}

// Times and phases a host may pass: ordinary, far away, or not numbers.
float OddFloat(FuzzedDataProvider& in, float ordinary) {
    static constexpr float kOdd[] = {
        std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity(),
        -std::numeric_limits<float>::infinity(), -1.0f, -0.0f, 0.0f, 1.0f, 1.5f, 1e30f, -1e30f, 1e-40f,
        3e9f, 16777217.0f, std::numeric_limits<float>::max(), -std::numeric_limits<float>::max()};
    if (in.ConsumeBool()) return ordinary;
    if (in.ConsumeBool()) return kOdd[in.ConsumeIntegralInRange<std::size_t>(0, std::size(kOdd) - 1)];
    return in.ConsumeFloatingPoint<float>();
}

struct Instance {
    fx::Effect* effect;
    std::vector<std::string> keys;  // the descriptor's
};

class Run {
public:
    explicit Run(FuzzedDataProvider& in) : in_(in), host_(in) {
        for (float& value : camera_.matrix.m[0]) value = OddFloat(in, 1.0f);
        camera_.fov = OddFloat(in, 1.0f);
        camera_.nearPlane = OddFloat(in, 1.0f);
        camera_.farPlane = OddFloat(in, 1000.0f);
    }

    void Go() {
        const std::int32_t effects = GetNumberOfEffects();
        Require(effects > 0);
        // Indices outside the table leave the record untouched.
        fx::EffectDescriptor untouched{};
        GetEffect(in_.ConsumeBool() ? -1 : effects, &untouched);
        Require(untouched.name[0] == '\0' && untouched.parameters == nullptr);

        const int count = in_.ConsumeIntegralInRange(1, 8);
        for (int i = 0; i < count; ++i) Create(in_.ConsumeIntegralInRange(0, effects - 1));
        for (Instance& instance : instances_) {
            if (in_.ConsumeIntegralInRange(0, 7) != 0) Set(instance, "SystemHandler");
            for (int n = in_.ConsumeIntegralInRange(0, 12); n > 0; --n) SetAny(instance);
        }
        for (Instance& instance : instances_) instance.effect->Init(&host_);
        for (Instance& instance : instances_) instance.effect->Prepare(&host_);

        const int frames = in_.ConsumeIntegralInRange(0, 48);
        for (int frame = 0; frame < frames; ++frame) {
            Between();
            const float time = OddFloat(in_, static_cast<float>(frame) / 25.0f);
            for (Instance& instance : instances_) {
                if (in_.ConsumeIntegralInRange(0, 5) == 0) continue;  // inactive this frame
                instance.effect->Render(&host_, time, OddFloat(in_, static_cast<float>(frame) / 48.0f));
            }
        }
        for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) it->effect->Close(&host_);
        host_.ForgetCamera();
        for (auto it = instances_.rbegin(); it != instances_.rend(); ++it) delete it->effect;
    }

private:
    // The descriptor table, read once: every GetEffect call hands out a table
    // that lives as long as the module.
    static const fx::EffectDescriptor& Descriptor(std::int32_t index) {
        static const std::vector<fx::EffectDescriptor> table = [] {
            std::vector<fx::EffectDescriptor> read(static_cast<std::size_t>(GetNumberOfEffects()));
            for (std::size_t i = 0; i < read.size(); ++i) GetEffect(static_cast<std::int32_t>(i), &read[i]);
            return read;
        }();
        return table[static_cast<std::size_t>(index)];
    }

    void Create(std::int32_t index) {
        const fx::EffectDescriptor& descriptor = Descriptor(index);
        Require(descriptor.factory != nullptr && descriptor.name[0] != '\0');
        Instance instance{descriptor.factory(), {}};
        Require(instance.effect != nullptr && instance.effect->GetName() != nullptr);
        for (std::uint32_t p = 0; p < descriptor.parameterCount; ++p) {
            const fx::ParameterDescriptor& parameter = descriptor.parameters[p];
            Require(std::memchr(parameter.name, '\0', sizeof parameter.name) != nullptr);
            instance.keys.emplace_back(parameter.name);
        }
        instances_.push_back(std::move(instance));
    }

    // A key of the descriptor, an object key or an unknown one.
    void SetAny(Instance& instance) {
        static const std::vector<std::string> kOther = {"SystemHandler", "Camera", "Client", "CamReader",
                                                        "", "Alpha ", "tstart", std::string(300, 'K')};
        const std::size_t pick = in_.ConsumeIntegralInRange<std::size_t>(0, instance.keys.size() + kOther.size() - 1);
        Set(instance, pick < instance.keys.size() ? instance.keys[pick] : kOther[pick - instance.keys.size()]);
    }

    void Set(Instance& instance, const std::string& key) {
        fx::ParameterValue value;
        if (key == "SystemHandler") {
            value.object = in_.ConsumeIntegralInRange(0, 7) != 0 ? static_cast<fx::SystemHandler*>(&host_) : nullptr;
        } else if (key == "Camera") {
            value.object = in_.ConsumeBool() ? &camera_ : nullptr;
        } else if (key == "Client" || key == "CamReader") {
            const std::size_t pick = in_.ConsumeIntegralInRange<std::size_t>(0, instances_.size());
            value.object = pick < instances_.size() ? instances_[pick].effect : nullptr;
        } else {
            value.text = HostileText(in_);
        }
        if (in_.ConsumeBool()) value.text += HostileText(in_);  // object keys ignore any text
        instance.effect->SetParameter(key.c_str(), value);
        fx::ParameterValue answer{"unchanged", &camera_};
        instance.effect->GetParameter(key.c_str(), &answer);
        gSink = static_cast<float>(answer.text.size());
    }

    // Between frames: debug keys, the input gate, parameters, Prepare again.
    void Between() {
        static constexpr int kKeys[] = {'Z', 'X', 'Q', 'A', 'D', 0x21, 0x22, 0x25, 0x26, 0x27, 0x28, 0x20, 0};
        for (int n = in_.ConsumeIntegralInRange(0, 3); n > 0; --n)
            VorlamSetKeyState(kKeys[in_.ConsumeIntegralInRange<std::size_t>(0, std::size(kKeys) - 1)],
                              in_.ConsumeBool());
        if (in_.ConsumeIntegralInRange(0, 7) == 0) VorlamSetInputEnabled(in_.ConsumeBool());
        if (in_.ConsumeIntegralInRange(0, 3) == 0) {
            Instance& instance = instances_[in_.ConsumeIntegralInRange<std::size_t>(0, instances_.size() - 1)];
            SetAny(instance);
            if (in_.ConsumeBool()) instance.effect->Prepare(&host_);
        }
    }

    FuzzedDataProvider& in_;
    FuzzHost host_;
    fx::CameraRecord camera_{};
    std::vector<Instance> instances_;
};

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const std::string kMesh = ReadRepositoryFile("tests/data/quad.imh");
    static const std::string kCamera = ReadRepositoryFile("demo/orbit.cam");
    EnterPrivateFolder();
    FuzzedDataProvider in(data, size);
    WriteFile("dat/cara.imh", FileBytes(in, kMesh));
    WriteFile("path.cam", FileBytes(in, kCamera));
    Run(in).Go();
    // The next input starts with every key up and the input gate open.
    for (int key = 0; key < 256; ++key) VorlamSetKeyState(key, 0);
    VorlamSetInputEnabled(1);
    return 0;
}
