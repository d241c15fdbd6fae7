#pragma once
// Image: a sprite (a texture, drawn whole) or a plain colour over the graphic's rectangle.
//
// Types: Simple draws the whole rectangle; Filled draws the part given by fillAmount (0..1) and
// fillMethod, the rest stays empty, and the sprite is cut, not squeezed:
//   Horizontal  a strip from the left (fillOrigin 0) or the right (1);
//   Vertical    a strip from the bottom (0) or the top (1);
//   Radial90    a sweep around a corner: 0 bottom-left, 1 top-left, 2 top-right, 3 bottom-right;
//   Radial180   a sweep around the middle of an edge: 0 bottom, 1 left, 2 top, 3 right;
//   Radial360   a sweep around the centre starting at 0 bottom, 1 right, 2 top, 3 left;
// radial sweeps run clockwise on the screen unless fillClockwise is false. The angle grows evenly
// with fillAmount in the image's own proportions (a quarter of a Radial360 sweep is one quadrant
// of the rectangle, whatever its shape). Sliced and Tiled draw as Simple.
// A hit needs only the rectangle: a partly filled image still takes hits over all of it.
// Template fields: sprite (a texture's resource path), color, type (0 simple, 3 filled),
// fillMethod (0..4 as above), fillAmount, fillOrigin, fillClockwise, preserveAspect, raycastTarget.

#include "rt/core/EnumValues.h"
#include "rt/core/Reflect.h"
#include "rt/render/Texture.h"
#include "rt/ui/Graphic.h"

#include <memory>

namespace rt::ui {

enum class ImageType : int32_t { Simple = 0, Sliced = 1, Tiled = 2, Filled = 3 };
enum class FillMethod : int32_t { Horizontal = 0, Vertical = 1, Radial90 = 2, Radial180 = 3, Radial360 = 4 };

class Image : public Graphic {
public:
    Texture* sprite() const { return m_sprite.Get(); }
    std::shared_ptr<Texture> spriteShared() const { return m_sprite.Shared(); }
    void SetSprite(std::shared_ptr<Texture> sprite) { m_sprite = AssetRef<Texture>(std::move(sprite)); }
    ImageType type() const { return m_type; }
    void SetType(ImageType type) { m_type = type; }
    FillMethod fillMethod() const { return m_fillMethod; }
    void SetFillMethod(FillMethod method) { m_fillMethod = method; }
    float fillAmount() const { return m_fillAmount; }
    // Clamped to 0..1.
    void SetFillAmount(float amount);
    int fillOrigin() const { return m_fillOrigin; }
    void SetFillOrigin(int origin) { m_fillOrigin = origin; }
    bool fillClockwise() const { return m_fillClockwise; }
    void SetFillClockwise(bool clockwise) { m_fillClockwise = clockwise; }
    // Draws the sprite at its own proportions, as large as fits, centred in the rectangle.
    bool preserveAspect() const { return m_preserveAspect; }
    void SetPreserveAspect(bool preserve) { m_preserveAspect = preserve; }
    // Sizes the rectangle to the sprite's pixels (canvas units); nothing without a sprite.
    void SetNativeSize();

    void Populate(UiMesh& out) const override;
    void Reflect(FieldVisitor& v) override;

    // The filled part of the unit square [0,1]² as quads (positions are also the texture
    // coordinates); empty for an amount of 0. The geometry of Filled images, before scaling.
    static void FillShape(FillMethod method, int origin, bool clockwise, float amount, std::vector<UiQuad>& out);

private:
    AssetRef<Texture> m_sprite;
    ImageType m_type = ImageType::Simple;
    FillMethod m_fillMethod = FillMethod::Radial360;
    float m_fillAmount = 1.0f;
    int32_t m_fillOrigin = 0;
    bool m_fillClockwise = true;
    bool m_preserveAspect = false;
};

} // namespace rt::ui

// The values content may hold (rt/core/EnumValues.h).
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::ui::ImageType> = 4;
template <>
inline constexpr int64_t rt::kEnumValueCount<rt::ui::FillMethod> = 5;
