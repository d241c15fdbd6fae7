#pragma once
// One model's tile in the model-select popup: its icon, a lock overlay while the level before it
// has not been cleared (the first model is always open), and a selection marker shown while the
// popup's selection (read once a frame: the first value and every change) is this tile's index.
// A tap on an open tile selects it; a locked tile ignores taps; after a tap passes, the taps of
// the next 10 frames are dropped.
// Spawned by the popup from the pooled template "Prefabs/UI/ModelSelectUIItem"; the popup sets
// m_modelSeleceUI on every spawn. Template references: m_button, m_icon, m_blind, m_selectGO.

#include "game/Control/TabulaControl.h"
#include "kits/rx/CompositeDisposable.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <cstdint>
#include <memory>
#include <optional>

namespace rt {
class GameObject;
namespace ui {
class Button;
class Image;
} // namespace ui
} // namespace rt

namespace Quarr::View {

class ModelSelectUI;

class ModelSelectUIItem : public rt::Behaviour {
public:
    static constexpr const char* Path = "Prefabs/UI/ModelSelectUIItem";
    static constexpr int TapThrottleFrames = 10;

    void Init(int32_t index, std::shared_ptr<Control::TabulaControl::ModelRecord> data);
    void Release();

    int32_t Index() const { return m_index; }
    bool IsClear() const { return m_clear; }

    void Start() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::Ref<ModelSelectUI> m_modelSeleceUI;
    rt::Ref<rt::ui::Button> m_button;
    rt::Ref<rt::ui::Image> m_icon;
    rt::Ref<rt::ui::Image> m_blind;
    rt::Ref<rt::GameObject> m_selectGO;

private:
    int32_t m_index = 0;
    bool m_clear = false;
    kits::rx::CompositeDisposable m_rx;
    std::optional<int32_t> m_lastSelect;
};

} // namespace Quarr::View
