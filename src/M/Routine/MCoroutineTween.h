#pragma once
// MCoroutineTween: waits until a tween stops playing (completed, killed, paused, or its target was
// destroyed). Not auto-starting: an enumerator that yields a tween gets one made and started.

#include "M/Routine/MCoroutine.h"
#include "kits/tween/Tween.h"

#include <string>

namespace M {

class MCoroutineTween : public MCoroutine {
public:
    explicit MCoroutineTween(kits::tween::Tween tweener) : _tweener(tweener) {}

    bool MoveNext() override;
    std::string ToString() const override;

    kits::tween::Tween tweener() const { return _tweener; }

private:
    kits::tween::Tween _tweener;
};

} // namespace M
