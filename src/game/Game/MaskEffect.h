#pragma once
// A full-screen filter on the camera it sits on: after that camera has rendered, its picture is
// drawn back through `mat` (a material with the "image" shader; none: no filter).

#include "rt/core/Reflect.h"
#include "rt/render/ImagePass.h"
#include "rt/render/Material.h"

class MaskEffect : public rt::ImageEffect {
public:
    rt::AssetRef<rt::Material> mat;

    const rt::Material* EffectMaterial() const override { return mat.Get(); }
    void Reflect(rt::FieldVisitor& v) override { v("mat", mat); }
};
