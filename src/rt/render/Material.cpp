/*
 * Turns ".mat" JSON text into Material objects and supplies the default, the copies and the
 * texture transform setters. A loader registered during static initialisation reads the file and
 * hands its text to FromJson. FromJson fills a fresh material key by key through ReadVector and
 * ReadName, and gives up on the first fault, so callers get a complete material or nullptr.
 * Material keys that are left out keep the defaults from the class. Each material takes a new id
 * when constructed, which is why Clone builds a new object and copies the fields into it.
 */
#include "rt/render/Material.h"

#include "rt/core/JsonFault.h"
#include "rt/core/Log.h"
#include "rt/render/GpuResource.h"

#include <nlohmann/json.hpp>

#include <optional>

namespace rt {
namespace {

using nlohmann::json;

// The bool exists so that its initialiser runs the registration during static initialisation;
// nothing reads its value. The loader ignores its second argument and names the file itself in
// messages.
[[maybe_unused]] const bool g_materialLoaderRegistered = [] {
    Resources::RegisterLoader<Material>({".mat"}, [](const std::filesystem::path& file, std::string_view) -> std::shared_ptr<Asset> {
        std::string text;
        if (!ReadFileText(file, text)) {
            Log::Error("[Material] " + file.string() + ": cannot read the file");
            return nullptr;
        }
        return Material::FromJson(text, file.string());
    });
    return true;
}();

// Reads a JSON array of numbers into `out`, strictly N long unless `allowShorter`. Components the
// array doesn't reach keep what `out` held, so the caller must preset them. Elements are written
// as they are checked: [0.5, "x"] returns false with the first component already changed. FromJson
// can pass the material's own fields because it discards the material on failure.
template <int N>
bool ReadVector(const json& j, glm::vec<N, float>& out, bool allowShorter = false) {
    if (!j.is_array() || j.size() > static_cast<size_t>(N) || (!allowShorter && j.size() != static_cast<size_t>(N))) return false;
    for (size_t i = 0; i < j.size(); ++i) {
        if (!j[i].is_number()) return false;
        out[static_cast<int>(i)] = j[i].get<float>();
    }
    return true;
}

// Matches the whole string, case included: "lit" is found, "Lit" is not. A value that isn't a
// string gives the same empty result as an unknown name, so one message covers both.
template <class E>
std::optional<E> ReadName(const json& j, std::initializer_list<std::pair<const char*, E>> names) {
    if (!j.is_string()) return std::nullopt;
    for (const auto& [name, value] : names) {
        if (j.get<std::string>() == name) return value;
    }
    return std::nullopt;
}

} // namespace

// The id is fixed here for the object's life; batches group by it, so two materials must not share
// one.
Material::Material() : m_id(render::detail::NewResourceId()) {}
Material::~Material() = default;

std::shared_ptr<Material> Material::Create(MaterialShader shaderKind, const glm::vec4& baseColor) {
    auto m = std::make_shared<Material>();
    m->shader = shaderKind;
    m->color = baseColor;
    return m;
}

// Built on the first call and the same object afterwards. It isn't a copy: changing a field
// through the returned pointer changes it for everyone who draws with the default.
const std::shared_ptr<Material>& Material::Default() {
    static const std::shared_ptr<Material> fallback = Create(MaterialShader::Lit, glm::vec4(0.8f, 0.8f, 0.8f, 1.0f));
    return fallback;
}

// Copies field by field instead of copying the object, which would duplicate m_id and let batches
// mix the two materials. A field added to the class must be added here too, or clones silently
// fall back to its default. The texture pointer is copied, so both materials share one texture.
std::shared_ptr<Material> Material::Clone() const {
    auto m = std::make_shared<Material>();
    m->shader = shader;
    m->color = color;
    m->texture = texture;
    m->textureScale = textureScale;
    m->textureOffset = textureOffset;
    m->emission = emission;
    m->blend = blend;
    m->cull = cull;
    m->specular = specular;
    m->castShadows = castShadows;
    m->order = order;
    return m;
}

// An unknown name leaves the offset untouched; SetTextureScale follows the same rule.
bool Material::SetTextureOffset(std::string_view name, const glm::vec2& offset) {
    if (!name.empty() && name != "_MainTex") return false;
    textureOffset = offset;
    return true;
}

bool Material::SetTextureScale(std::string_view name, const glm::vec2& scale) {
    if (!name.empty() && name != "_MainTex") return false;
    textureScale = scale;
    return true;
}

std::shared_ptr<Material> Material::FromJson(std::string_view text, std::string_view sourceName) {
    const auto fail = [&](const std::string& fault) -> std::shared_ptr<Material> {
        Log::Error("[Material] " + std::string(sourceName) + ": " + fault);
        return nullptr;
    };
    json j;
    try {
        j = json::parse(text);
    } catch (const json::parse_error& e) {
        return fail("not valid JSON (at byte " + std::to_string(e.byte) + ")");
    } catch (const json::exception& e) {
        return fail("not valid JSON: " + JsonFaultText(e));
    }
    if (!j.is_object()) return fail("expected a JSON object");
    auto m = std::make_shared<Material>();
    for (const auto& [key, value] : j.items()) {
        if (key == "shader") {
            auto v = ReadName<MaterialShader>(value, {{"lit", MaterialShader::Lit},
                                                      {"unlit", MaterialShader::Unlit},
                                                      {"glow", MaterialShader::Glow},
                                                      {"image", MaterialShader::Image},
                                                      {"vertexLit", MaterialShader::VertexLit}});
            if (!v) return fail("\"shader\" must be one of lit, unlit, glow, image, vertexLit");
            m->shader = *v;
        } else if (key == "color") {
            // Alpha starts at 1, so [0.2, 0.4, 0.6] becomes an opaque colour. ReadVector with
            // `allowShorter` would also accept zero to two numbers, hence the extra size test.
            glm::vec4 c(1.0f);
            if (!ReadVector<4>(value, c, true) || value.size() < 3) return fail("\"color\" must be [r, g, b] or [r, g, b, a]");
            m->color = c;
        } else if (key == "texture") {
            // An explicit null means the same as leaving the key out: no texture. A path that
            // fails to load, by contrast, rejects the whole material.
            if (value.is_null()) continue;
            if (!value.is_string()) return fail("\"texture\" must be a resource path");
            m->texture = Resources::Load<Texture>(value.get<std::string>());
            if (!m->texture) return fail("no texture at '" + value.get<std::string>() + "'");
        } else if (key == "textureScale") {
            if (!ReadVector<2>(value, m->textureScale)) return fail("\"textureScale\" must be [x, y]");
        } else if (key == "textureOffset") {
            if (!ReadVector<2>(value, m->textureOffset)) return fail("\"textureOffset\" must be [x, y]");
        } else if (key == "emission") {
            if (!ReadVector<3>(value, m->emission)) return fail("\"emission\" must be [r, g, b]");
        } else if (key == "blend") {
            auto v = ReadName<BlendMode>(value, {{"opaque", BlendMode::Opaque},
                                                 {"transparent", BlendMode::Transparent},
                                                 {"additive", BlendMode::Additive}});
            if (!v) return fail("\"blend\" must be one of opaque, transparent, additive");
            m->blend = *v;
        } else if (key == "cull") {
            auto v = ReadName<CullMode>(value, {{"back", CullMode::Back}, {"off", CullMode::Off}});
            if (!v) return fail("\"cull\" must be back or off");
            m->cull = *v;
        } else if (key == "specular") {
            if (!value.is_number()) return fail("\"specular\" must be a number");
            m->specular = value.get<float>();
        } else if (key == "castShadows") {
            if (!value.is_boolean()) return fail("\"castShadows\" must be true or false");
            m->castShadows = value.get<bool>();
        } else if (key == "order") {
            // The range is tested on 64 bits before narrowing to int, so a huge number can't wrap
            // into 0..10. A value written as 3.0 is a floating-point number in JSON terms and is
            // refused.
            if (!value.is_number_integer() || value.get<int64_t>() < 0 || value.get<int64_t>() > 10) {
                return fail("\"order\" must be a whole number from 0 to 10");
            }
            m->order = value.get<int>();
        } else {
            // Rejecting unknown keys makes a misspelling such as "colour" a logged error instead
            // of a setting that has no effect. A new material field needs its own branch above.
            return fail("unknown key \"" + key + "\"");
        }
    }
    return m;
}

} // namespace rt
