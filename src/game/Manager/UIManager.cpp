#include "game/Manager/UIManager.h"

#include "M/Pool/ResourceCache.h"
#include "M/UI/MUIItem.h"
#include "M/UI/MUIManager.h"
#include "game/View/GameResultUI.h"
#include "game/View/GameRetryUI.h"
#include "game/View/GameUI.h"
#include "game/View/MainUI.h"
#include "game/View/WeaponTryUI.h"
#include "game/View/ZoomUI.h"
#include "kits/task/Awaiters.h"
#include "rt/app/StateReport.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Reflect.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"

#include <array>
#include <set>

namespace Quarr::Manager {
namespace {

using UITYPE = UIManager::UITYPE;

const std::array<std::string, UIManager::UITYPECount> kClassNames = {
    "MainUI", "GameUI", "WeaponTryUI", "GameResultUI", "GameRetryUI", "StoreUI", "OptionUI", "PauseUI", "ModelSelectUI", "ZoomUI",
};

std::array<std::string, UIManager::UITYPECount>& ClassNames() {
    static auto* names = new std::array<std::string, UIManager::UITYPECount>(kClassNames);
    return *names;
}

bool Valid(UITYPE ui) { return static_cast<int>(ui) >= 0 && static_cast<int>(ui) < UIManager::UITYPECount; }

// Collects the names of the top-level fields a component lists, and which of its references and
// pictures are unset (array elements as "name[i]").
class UnsetFields final : public rt::PartialFieldVisitor {
public:
    std::vector<std::string> names;
    std::vector<std::string> unset;

    using rt::PartialFieldVisitor::Visit;
    void Visit(std::string_view n, rt::RefField f) override {
        const bool set = f.id.index != 0 && rt::ObjectStore::Resolve(f.id) != nullptr;
        Slot(n, set);
    }
    void Visit(std::string_view n, rt::AssetField f) override { Slot(n, f.asset != nullptr); }
    bool BeginArray(std::string_view n, size_t&) override {
        Plain(n);
        if (m_arrayDepth++ == 0) {
            m_array = std::string(n);
            m_element = 0;
        }
        return true;
    }
    void EndArray() override { --m_arrayDepth; }

private:
    void Skip(std::string_view n) override { Plain(n); }
    void Plain(std::string_view n) {
        if (m_arrayDepth == 0) names.emplace_back(n);
    }
    void Slot(std::string_view n, bool set) {
        if (m_arrayDepth == 0) {
            names.emplace_back(n);
            if (!set) unset.emplace_back(n);
        } else {
            if (!set) unset.push_back(m_array + "[" + std::to_string(m_element) + "]");
            ++m_element;
        }
    }
    int m_arrayDepth = 0;
    std::string m_array;
    size_t m_element = 0;
};

// The fields of the screen's own class that are unset; the item base's optional fields (its
// transition clip) are not the screen's concern.
std::vector<std::string> UnsetScreenFields(M::MUIItem& item) {
    UnsetFields base;
    item.M::MUIItem::Reflect(base);
    UnsetFields all;
    item.Reflect(all);
    const std::set<std::string> baseNames(base.names.begin(), base.names.end());
    std::vector<std::string> own;
    for (const std::string& field : all.unset) {
        const std::string top = field.substr(0, field.find('['));
        if (!baseNames.count(top)) own.push_back(field);
    }
    return own;
}

// The component of class `className` among the object's items, or null.
M::MUIItem* ScreenComponent(rt::GameObject* go, const std::string& className) {
    std::vector<M::MUIItem*> items;
    go->GetComponents<M::MUIItem>(items);
    for (M::MUIItem* item : items) {
        if (item->ClassName() == className) return item;
    }
    return nullptr;
}

} // namespace

const std::string& UIManager::ClassName(UITYPE ui) {
    static const std::string unknown = "?";
    return Valid(ui) ? ClassNames()[static_cast<size_t>(ui)] : unknown;
}

std::string UIManager::TemplatePath(UITYPE ui) { return Valid(ui) ? "Prefabs/UI/" + kClassNames[static_cast<size_t>(ui)] : std::string(); }

void UIManager::SetClassNameForTests(UITYPE ui, std::string className) {
    if (Valid(ui)) ClassNames()[static_cast<size_t>(ui)] = std::move(className);
}

void UIManager::ResetClassNamesForTests() { ClassNames() = kClassNames; }

void UIManager::InternalInit() {
    rt::StateReport::Register("stack", [] { return nlohmann::ordered_json(UIManager::instance()->StackClassNames()); });
}

kits::task::Task<> UIManager::InitializeAsync() { co_await kits::task::NextFrame(); }

std::vector<std::string> UIManager::StackClassNames() const {
    std::vector<std::string> names;
    for (const rt::Ref<M::MUIItem>& item : m_uiStack) {
        if (const M::MUIItem* live = item.Get()) names.emplace_back(live->ClassName());
    }
    return names;
}

M::MUIItem* UIManager::Top() const {
    for (auto it = m_uiStack.rbegin(); it != m_uiStack.rend(); ++it) {
        if (M::MUIItem* live = it->Get()) return live;
    }
    return nullptr;
}

void UIManager::DropDeadTop() {
    while (!m_uiStack.empty() && !m_uiStack.back()) m_uiStack.pop_back();
}

static bool PlacesItself(UITYPE ui);

M::MUIItem* UIManager::CheckedTemplate(UITYPE ui) {
    const std::string path = TemplatePath(ui);
    const std::string& className = ClassName(ui);
    const std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(path);
    rt::GameObject* root = prefab ? prefab->root() : nullptr;
    if (!root) {
        rt::Log::Error("[UIManager] no screen template at " + path + ": the " + className + " screen is not shown");
        return nullptr;
    }
    M::MUIItem* screen = ScreenComponent(root, className);
    if (!screen) {
        rt::Log::Error("[UIManager] " + path + ": the template's root has no " + className + " component; the screen is not shown");
        return nullptr;
    }
    std::vector<std::string> unset = UnsetScreenFields(*screen);
    if (unset.empty() && ui == UITYPE::GameUI && PlacesItself(ui)) {
        // The integrity bar is a part of its own inside the HUD's template.
        const std::string missing = View::GameUI::MissingPartField(*screen);
        if (!missing.empty()) unset.push_back(missing);
    }
    if (!unset.empty()) {
        std::string fields;
        for (const std::string& f : unset) fields += (fields.empty() ? "" : ", ") + className + "." + f;
        rt::Log::Error("[UIManager] " + path + ": " + fields + (unset.size() == 1 ? " is" : " are") +
                       " not set in the template; the screen is not shown");
        return nullptr;
    }
    return screen;
}

// The level-loop screens place themselves through their Instantiate(), which also checks their
// nested parts (the HUD's integrity bar) and reports a refusal itself; the stand-ins of the tests
// come through the generic path.
static bool PlacesItself(UITYPE ui) {
    switch (ui) {
    case UITYPE::MainUI:
    case UITYPE::GameUI:
    case UITYPE::WeaponTryUI:
    case UITYPE::GameResultUI:
    case UITYPE::GameRetryUI:
    case UITYPE::ZoomUI: return ClassNames()[static_cast<size_t>(ui)] == kClassNames[static_cast<size_t>(ui)];
    default: return false;
    }
}

M::MUIItem* UIManager::Create(UITYPE ui, M::MUIItem* templateItem) {
    if (PlacesItself(ui)) {
        switch (ui) {
        case UITYPE::MainUI: return View::MainUI::Instantiate();
        case UITYPE::GameUI: return View::GameUI::Instantiate();
        case UITYPE::WeaponTryUI: return View::WeaponTryUI::Instantiate();
        case UITYPE::GameResultUI: return View::GameResultUI::Instantiate();
        case UITYPE::GameRetryUI: return View::GameRetryUI::Instantiate();
        case UITYPE::ZoomUI: return View::ZoomUI::Instantiate();
        default: break;
        }
    }
    M::MUIManager* root = M::MUIManager::instance();
    rt::GameObject* go = templateItem->gameObject();
    M::MUIItem* created = nullptr;
    if (IsStackScreen(ui)) {
        // Screens come through the resource cache, which holds the template checked above.
        rt::GameObject* cached = ResourceCache::Load<rt::GameObject>(TemplatePath(ui));
        created = root->AddUI(cached ? cached : go, true);
    } else {
        created = root->ShowPopup(go, true, ui != UITYPE::ZoomUI);
    }
    if (!created) return nullptr;
    // The root registers the template's first item; the screen is the component of its class.
    M::MUIItem* screen = ScreenComponent(created->gameObject(), ClassName(ui));
    return screen ? screen : created;
}

M::MUIItem* UIManager::ShowUI(UITYPE ui, bool currentHide) {
    if (!Valid(ui)) {
        rt::Log::Error("[UIManager] ShowUI: no screen type " + std::to_string(static_cast<int>(ui)));
        return nullptr;
    }
    M::MUIItem* checked = CheckedTemplate(ui);
    if (!checked) return nullptr;
    DropDeadTop();
    if (currentHide) {
        if (M::MUIItem* top = Top()) top->Hide(nullptr);
    }
    M::MUIItem* item = Create(ui, checked);
    if (!item) {
        if (PlacesItself(ui)) return nullptr; // the screen has said why
        rt::Log::Error("[UIManager] " + TemplatePath(ui) + ": the UI root did not place the screen");
        return nullptr;
    }
    const rt::Ref<M::MUIItem> alive(item);
    if (IsStackScreen(ui)) ADDStackUI(item);
    item->Init();
    return alive.Get();
}

void UIManager::ADDStackUI(M::MUIItem* item) {
    for (const rt::Ref<M::MUIItem>& entry : m_uiStack) {
        if (entry.Get() == item) return;
    }
    m_uiStack.emplace_back(item);
}

void UIManager::CloseUI(M::MUIItem* item, bool preUIShow) {
    if (!item) return;
    DropDeadTop();
    if (item->type() == M::UI_TYPE::UI) {
        // Only the top screen closes; a screen further down stays where it is.
        if (Top() != item) return;
        m_uiStack.pop_back();
    } else if (item->type() == M::UI_TYPE::POPUP && m_uiStack.empty()) {
        return;
    }
    const rt::Ref<M::MUIItem> closing(item);
    item->Release();
    if (M::MUIItem* live = closing.Get()) live->Close();
    if (preUIShow) {
        DropDeadTop();
        if (M::MUIItem* top = Top()) {
            top->Show(nullptr);
            top->Refresh();
        }
    }
}

void UIManager::GoToMainUI() {
    DropDeadTop();
    const std::string& mainClass = ClassName(UITYPE::MainUI);
    auto isMain = [&](const M::MUIItem* item) { return item->ClassName() == mainClass; };
    M::MUIItem* top = Top();
    if (!top) return;
    if (isMain(top)) {
        if (top->state() == M::MUIItem::STATE::SHOW) return;
        top->Show(nullptr);
        top->Init();
        return;
    }
    while (M::MUIItem* current = Top()) {
        if (isMain(current)) {
            current->Show(nullptr);
            current->Init();
            return;
        }
        const rt::Ref<M::MUIItem> closing(current);
        current->Release();
        DropDeadTop();
        if (!m_uiStack.empty() && m_uiStack.back().Get() == current) m_uiStack.pop_back();
        if (M::MUIItem* live = closing.Get()) live->Close();
        DropDeadTop();
    }
}

} // namespace Quarr::Manager
