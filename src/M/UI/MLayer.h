#pragma once
// MLayer: marks a layer of a screen. Show and Hide are hooks that do nothing here.

#include "rt/core/Component.h"

namespace M {

class MLayer : public rt::Behaviour {
public:
    virtual void Show() {}
    virtual void Hide() {}
};

} // namespace M
