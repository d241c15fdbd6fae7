#pragma once
// MHsvColor: a colour as hue, saturation and value. H is in degrees [0, 360), S and V in [0, 1].
// Text form "{H,S,V}", each number in its shortest round-trip form ("{120,0.5,1}").

#include <glm/glm.hpp>

#include <string>

namespace M {

struct MHsvColor {
    double H = 0.0;
    double S = 0.0;
    double V = 0.0;

    MHsvColor() = default;
    MHsvColor(double h, double s, double v) : H(h), S(s), V(v) {}

    // From red, green and blue in [0, 1] (values outside are clamped). Greys have H = S = 0.
    static MHsvColor FromRGB(const glm::dvec3& rgb);
    // Red, green and blue in [0, 1]; H wraps around 360, S and V are clamped to [0, 1].
    glm::dvec3 ToRGB() const;

    std::string ToString() const;
    friend bool operator==(const MHsvColor&, const MHsvColor&) = default;
};

} // namespace M
