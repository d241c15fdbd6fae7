#pragma once
// RawImage: any texture drawn over the graphic's rectangle, through a window of its texture
// coordinates; the way to show a render texture (a camera's picture) on a canvas.
//
// uvRect is the part of the texture shown (x, y, width, height in texture coordinates, (0, 0)
// bottom-left); the default shows all of it. Without a texture it draws its colour, like a plain
// graphic. The texture is drawn as it is at draw time, so a render texture shows the picture its
// camera drew earlier in the same frame.
// Template fields: texture (a texture's or render texture's resource path), uvRect, color,
// raycastTarget.

#include "rt/core/Reflect.h"
#include "rt/render/Texture.h"
#include "rt/ui/Graphic.h"

#include <memory>

namespace rt::ui {

class RawImage : public Graphic {
public:
    Texture* texture() const { return m_texture.Get(); }
    std::shared_ptr<Texture> textureShared() const { return m_texture.Shared(); }
    void SetTexture(std::shared_ptr<Texture> texture) { m_texture = AssetRef<Texture>(std::move(texture)); }
    Rect uvRect() const { return {m_uvRect.x, m_uvRect.y, m_uvRect.z, m_uvRect.w}; }
    void SetUvRect(const Rect& r) { m_uvRect = {r.x, r.y, r.width, r.height}; }

    void Populate(UiMesh& out) const override;
    void Reflect(FieldVisitor& v) override;

private:
    AssetRef<Texture> m_texture;
    glm::vec4 m_uvRect{0.0f, 0.0f, 1.0f, 1.0f};
};

} // namespace rt::ui
