// The screen rectangle where a receiver can lie in shadow: it holds the shadow of every point of
// the casters' box on the receiver's heights, and leaves out ground far from it; a level light or
// a reach behind the camera gives no rectangle, shadows that never come down to the receiver an
// empty one.
#include "rt/render/ShadowReach.h"

#include <glm/gtc/matrix_transform.hpp>
#include <gtest/gtest.h>

#include <cmath>

namespace {

using rt::Bounds;
using rt::render::FindShadowReach;

constexpr glm::ivec2 kViewport{360, 640};

// A camera at `eye` looking at `target`, 60 degrees tall, on a portrait screen.
glm::mat4 ViewProjection(const glm::vec3& eye, const glm::vec3& target) {
    return glm::perspective(glm::radians(60.0f), 360.0f / 640.0f, 0.3f, 300.0f) * glm::lookAt(eye, target, {0.0f, 1.0f, 0.0f});
}

glm::vec2 PixelOf(const glm::mat4& viewProjection, const glm::vec3& p) {
    const glm::vec4 clip = viewProjection * glm::vec4(p, 1.0f);
    return (glm::vec2(clip) / clip.w * 0.5f + 0.5f) * glm::vec2(kViewport);
}

bool Inside(const glm::ivec4& r, const glm::vec2& pixel) {
    return pixel.x >= static_cast<float>(r.x) && pixel.y >= static_cast<float>(r.y) && pixel.x <= static_cast<float>(r.x + r.z) &&
           pixel.y <= static_cast<float>(r.y + r.w);
}

const Bounds kGround = Bounds::FromMinMax({-200.0f, -0.5f, -200.0f}, {200.0f, 0.0f, 200.0f});
const Bounds kTemple = Bounds::FromMinMax({-8.0f, -1.0f, 4.0f}, {8.0f, 9.0f, 14.0f});

TEST(ShadowReachTest, HoldsTheShadowOfEveryPointOfTheCastersAndLeavesFarGroundOut) {
    struct Case {
        const char* name;
        glm::vec3 light; // travelling, before normalising
        glm::vec3 eye;
    };
    const Case cases[] = {
        {"sun behind the model, shadows towards the eye", {0.4f, -0.7f, -0.6f}, {0.0f, 1.6f, -14.0f}},
        {"sun over the eye's left shoulder", {0.5f, -0.8f, 0.4f}, {0.0f, 1.6f, -4.0f}},
        {"sun high up", {0.05f, -1.0f, 0.1f}, {-3.0f, 2.0f, -6.0f}},
        {"low sun from the right", {-0.9f, -0.3f, 0.2f}, {2.0f, 1.6f, -2.0f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const glm::vec3 light = glm::normalize(c.light);
        const glm::mat4 vp = ViewProjection(c.eye, {0.0f, 2.0f, 9.0f});
        const auto reach = FindShadowReach(kTemple, light, kGround, vp, kViewport);
        ASSERT_TRUE(reach.bounded);
        ASSERT_GT(reach.rect.z, 0);
        // Points all over the casters' box, each followed along the light down to the ground's top.
        int seen = 0;
        for (int i = 0; i <= 6; ++i) {
            for (int j = 0; j <= 6; ++j) {
                for (int k = 0; k <= 6; ++k) {
                    const glm::vec3 p = kTemple.min() + kTemple.size() * glm::vec3(i, j, k) / 6.0f;
                    const glm::vec3 onGround = p + light * ((0.0f - p.y) / light.y);
                    const glm::vec2 pixel = PixelOf(vp, onGround);
                    if (pixel.x < 0.0f || pixel.y < 0.0f || pixel.x > 360.0f || pixel.y > 640.0f) continue;
                    ++seen;
                    EXPECT_TRUE(Inside(reach.rect, pixel)) << "the shadow of " << p.x << ", " << p.y << ", " << p.z;
                }
            }
        }
        EXPECT_GT(seen, 0) << "some of the shadow is on screen";
        EXPECT_TRUE(reach.rect.x >= 0 && reach.rect.y >= 0 && reach.rect.x + reach.rect.z <= 360 && reach.rect.y + reach.rect.w <= 640);
    }
    // The foreground at the eye's feet lies far from a shadow cast away from it.
    const glm::vec3 away = glm::normalize(glm::vec3(0.2f, -0.7f, 0.7f));
    const glm::mat4 vp = ViewProjection({0.0f, 1.6f, -4.0f}, {0.0f, 2.0f, 9.0f});
    const auto reach = FindShadowReach(kTemple, away, kGround, vp, kViewport);
    ASSERT_TRUE(reach.bounded);
    EXPECT_FALSE(Inside(reach.rect, PixelOf(vp, {0.0f, 0.0f, 0.0f}))) << "the ground in front of the eye";
    EXPECT_LT(reach.rect.w, 640 / 2) << "most of the ground is beyond the reach";
}

TEST(ShadowReachTest, GivesNoRectangleForALevelLightOrAReachBehindTheCamera) {
    const glm::mat4 vp = ViewProjection({0.0f, 1.6f, -4.0f}, {0.0f, 2.0f, 9.0f});
    EXPECT_FALSE(FindShadowReach(kTemple, glm::normalize(glm::vec3(1.0f, -0.01f, 0.0f)), kGround, vp, kViewport).bounded);
    // Shadows thrown back past the eye: part of them lies behind it.
    const glm::vec3 towardsEye = glm::normalize(glm::vec3(0.0f, -0.3f, -1.0f));
    EXPECT_FALSE(FindShadowReach(kTemple, towardsEye, kGround, vp, kViewport).bounded);
}

TEST(ShadowReachTest, ShadowsThatNeverComeDownToTheReceiverReachNoPixel) {
    const glm::mat4 vp = ViewProjection({0.0f, 1.6f, -4.0f}, {0.0f, 2.0f, 9.0f});
    // A roof high above the casters, lit from above: nothing below casts onto it.
    const Bounds roof = Bounds::FromMinMax({-20.0f, 30.0f, -20.0f}, {20.0f, 31.0f, 20.0f});
    const auto reach = FindShadowReach(kTemple, glm::normalize(glm::vec3(0.3f, -0.9f, 0.2f)), roof, vp, kViewport);
    EXPECT_TRUE(reach.bounded);
    EXPECT_EQ(reach.rect.z * reach.rect.w, 0);
}

} // namespace
