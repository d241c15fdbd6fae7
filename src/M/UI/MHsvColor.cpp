/*
 * Converts between RGB and hue, saturation and value by way of six hue sectors of 60 degrees, and
 * formats the result as text.
 */
#include "M/UI/MHsvColor.h"

#include <algorithm>
#include <charconv>
#include <cmath>

namespace M {

namespace {

std::string Text(double v) {
    char buffer[32];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, v);
    // to_chars writes no terminating zero, so the length comes from the end pointer; 32 characters
    // hold the shortest form of a double.
    return std::string(buffer, result.ptr);
}

} // namespace

MHsvColor MHsvColor::FromRGB(const glm::dvec3& rgbIn) {
    const glm::dvec3 rgb = glm::clamp(rgbIn, 0.0, 1.0);
    const double maxC = std::max({rgb.r, rgb.g, rgb.b});
    const double minC = std::min({rgb.r, rgb.g, rgb.b});
    const double delta = maxC - minC;
    MHsvColor hsv(0.0, maxC > 0.0 ? delta / maxC : 0.0, maxC);
    // Greys have no hue; leaving here avoids dividing by zero below.
    if (delta <= 0.0) return hsv;
    double h = 0.0;
    if (maxC == rgb.r) {
        h = (rgb.g - rgb.b) / delta;
    } else if (maxC == rgb.g) {
        h = 2.0 + (rgb.b - rgb.r) / delta;
    } else {
        h = 4.0 + (rgb.r - rgb.g) / delta;
    }
    h *= 60.0;
    // For (1, 0, 0.5) the hue comes out as -30 and is wrapped to 330.
    if (h < 0.0) h += 360.0;
    hsv.H = h >= 360.0 ? h - 360.0 : h;
    return hsv;
}

glm::dvec3 MHsvColor::ToRGB() const {
    const double s = std::clamp(S, 0.0, 1.0);
    const double v = std::clamp(V, 0.0, 1.0);
    double h = std::fmod(H, 360.0);
    if (h < 0.0) h += 360.0;
    const double c = v * s;
    // At H = 90 with S and V at 1, x is 0.5 and sector 1 gives (0.5, 1, 0).
    const double x = c * (1.0 - std::fabs(std::fmod(h / 60.0, 2.0) - 1.0));
    const double m = v - c;
    glm::dvec3 rgb(0.0);
    switch (static_cast<int>(h / 60.0)) {
    case 0: rgb = {c, x, 0.0}; break;
    case 1: rgb = {x, c, 0.0}; break;
    case 2: rgb = {0.0, c, x}; break;
    case 3: rgb = {0.0, x, c}; break;
    case 4: rgb = {x, 0.0, c}; break;
    default: rgb = {c, 0.0, x}; break;
    }
    return rgb + m;
}

std::string MHsvColor::ToString() const { return "{" + Text(H) + "," + Text(S) + "," + Text(V) + "}"; }

} // namespace M
