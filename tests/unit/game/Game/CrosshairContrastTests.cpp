// The rig's crosshair reads on any colour: its images, as the shipped rig template stacks them
// (each image, then the images under it), composited over backgrounds from black to white, change
// some pixel's brightness by a quarter of the range or more on every one, at the tint's lowest
// alpha (the rig's resting aim alpha) as well as at full.
#include "rt/render/Texture.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace {

const std::filesystem::path kResources = std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources";

// The alpha the rig tints its aim image with while nothing is charging (Player::SetAimColor(0.3)).
constexpr float kRestingAimAlpha = 0.3f;

struct Layer {
    std::shared_ptr<rt::Texture> sprite;
    glm::vec4 tint{1.0f};
};

const nlohmann::json* Child(const nlohmann::json& node, const std::string& name) {
    if (!node.contains("children")) return nullptr;
    for (const auto& child : node["children"]) {
        if (child.value("name", "") == name) return &child;
    }
    return nullptr;
}

// The node's image, then those of its children, in the order they are drawn.
void CollectLayers(const nlohmann::json& node, std::vector<Layer>& out) {
    if (!node.contains("components")) return;
    for (const auto& component : node["components"]) {
        if (component.value("type", "") != "rt.Image") continue;
        const auto& fields = component["fields"];
        Layer layer;
        layer.sprite = rt::Texture::LoadPng(kResources / (fields.value("sprite", "") + ".png"));
        if (fields.contains("color")) {
            const auto& c = fields["color"];
            layer.tint = {c[0].get<float>(), c[1].get<float>(), c[2].get<float>(), c[3].get<float>()};
        }
        out.push_back(layer);
    }
    if (node.contains("children")) {
        for (const auto& child : node["children"]) CollectLayers(child, out);
    }
}

float Luminance(const glm::vec3& c) { return 0.2126f * c.r + 0.7152f * c.g + 0.0722f * c.b; }

// The largest brightness change the layers make over `background`, 0..1.
float Contrast(const std::vector<Layer>& layers, const glm::vec3& background) {
    const int w = layers.front().sprite->width(), h = layers.front().sprite->height();
    float most = 0.0f;
    for (int y = 0; y < h; ++y) {
        for (int x = 0; x < w; ++x) {
            glm::vec3 c = background;
            for (const Layer& layer : layers) {
                const glm::vec4 p = glm::vec4(layer.sprite->GetPixel(x, y)) / 255.0f * layer.tint;
                c = glm::mix(c, glm::vec3(p), p.a);
            }
            most = std::max(most, std::abs(Luminance(c) - Luminance(background)));
        }
    }
    return most;
}

TEST(Crosshair, ReadsOnEveryColourAtRestAndWhenOn) {
    std::ifstream file(kResources / "Prefabs/Player/Player.json");
    const nlohmann::json player = nlohmann::json::parse(file);
    const nlohmann::json* hud = Child(player, "HUD");
    ASSERT_TRUE(hud);
    struct Case {
        const char* image;
        float tintAlpha; // negative: as the template sets it
    };
    const glm::vec3 backgrounds[] = {{0, 0, 0}, {1, 1, 1}, {0.5f, 0.5f, 0.5f}, {0.95f, 0.95f, 0.92f} /* snow */,
                                     {0.62f, 0.28f, 0.2f} /* brick */, {0.55f, 0.7f, 0.9f} /* sky */, {0.9f, 0.3f, 0.22f}};
    for (const Case& c : {Case{"Aim", kRestingAimAlpha}, Case{"Aim", 1.0f}, Case{"AimOn", -1.0f}}) {
        const nlohmann::json* node = Child(*hud, c.image);
        ASSERT_TRUE(node) << c.image;
        std::vector<Layer> layers;
        CollectLayers(*node, layers);
        ASSERT_GE(layers.size(), 1u);
        for (const Layer& layer : layers) ASSERT_TRUE(layer.sprite) << c.image;
        if (c.tintAlpha >= 0.0f) layers.front().tint.a = c.tintAlpha;
        for (const glm::vec3& background : backgrounds) {
            EXPECT_GE(Contrast(layers, background), 0.25f)
                << c.image << " at alpha " << layers.front().tint.a << " over " << background.r << ", " << background.g << ", "
                << background.b;
        }
    }
}

} // namespace
