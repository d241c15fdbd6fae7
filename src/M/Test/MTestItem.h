#pragma once
// MTestItem: one entry of the test menu on display, a button with a label and, for entries that
// take text, a text field. Copies come from the object pool (template "M/Test/MTestItem") and are
// recycled by MTest::Refresh. A tap acts by the entry's type (see MTest::ActionData::Type).
// Template fields: button, text (the label), input (the text field), inputGO (its object).

#include "M/Test/MTest.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <glm/glm.hpp>

#include <memory>

namespace rt {
class GameObject;
class Transform;
}
namespace rt::ui {
class Button;
class InputField;
class Text;
}

namespace M {

class MTestItem : public rt::Behaviour {
public:
    static constexpr const char* PrefabPath = "M/Test/MTestItem";
    // Button colours (red, green, blue, alpha): CLOSE and BACK, FOLDER; every other entry is white.
    static constexpr glm::vec4 NAVIGATE_ITEM_COLOR{1.0f, 0.8f, 0.6f, 1.0f};
    static constexpr glm::vec4 FOLDER_ITEM_COLOR{0.4f, 0.8f, 0.6f, 1.0f};

    // A widget from the pool under `parent` showing `data`; nullptr when the template cannot be
    // loaded (the resource cache reports it) or has no MTestItem.
    static MTestItem* Create(rt::Transform* parent, std::shared_ptr<MTest::ActionData> data);
    // The template's root component (loaded on first use), or nullptr.
    static MTestItem* Prefab();

    // Shows `data`: label, colour and whether the text field is visible.
    void SetData(std::shared_ptr<MTest::ActionData> data);
    // What a tap on the button does.
    void OnClick();

    std::shared_ptr<MTest::ActionData> actionData;
    rt::Ref<rt::ui::Button> button;
    rt::Ref<rt::ui::Text> text;
    rt::Ref<rt::ui::InputField> input;
    rt::Ref<rt::GameObject> inputGO;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

private:
    static inline rt::Ref<MTestItem> _prefab;
    int _clickToken = 0;
};

} // namespace M
