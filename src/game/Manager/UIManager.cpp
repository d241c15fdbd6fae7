/*
 * Opens, stacks and closes the game's screens. Opening checks the template first, then hides the
 * top screen if asked, places the new one through the UI root, pushes it when it belongs on the
 * stack and runs its Init. Closing releases and closes the screen and, on request, shows and
 * refreshes the one now on top. The stack holds references that turn empty when a screen is
 * destroyed, so dead entries are dropped from its top before it is changed.
 */
#include "game/Manager/UIManager.h"

#include "M/UI/MUIItem.h"
#include "M/UI/MUIManager.h"
#include "game/View/GameUI.h"
#include "game/View/LoadingUI.h"
#include "game/View/ScreenTools.h"
#include "kits/task/Awaiters.h"
#include "rt/app/StateReport.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"

#include <nlohmann/json.hpp>

#include <array>

namespace Quarr::Manager {
namespace {

using UITYPE = UIManager::UITYPE;

// Indexed by the number of the UITYPE, so the order must match the enum. Each entry serves both as
// class name and as template name: StoreUI is 5, giving "StoreUI" and "Prefabs/UI/StoreUI".
const std::array<std::string, UIManager::UITYPECount> kClassNames = {
    "MainUI", "GameUI", "WeaponTryUI", "GameResultUI", "GameRetryUI", "StoreUI", "OptionUI", "PauseUI", "ModelSelectUI", "ZoomUI",
};

// What the player calls each screen, in UITYPE order, for the message that one cannot open.
const std::array<const char*, UIManager::UITYPECount> kPlayerNames = {
    "The main screen", "The game screen", "The weapon offer", "The result", "The retry offer",
    "The store", "The options", "The pause screen", "Model select", "The zoom view",
};

// A UITYPE can be cast from any int, so this guards the table lookups: 0 to 9 pass, -1 and 10 do
// not.
bool Valid(UITYPE ui) { return static_cast<int>(ui) >= 0 && static_cast<int>(ui) < UIManager::UITYPECount; }

// The component of class `className` among the object's items, or null.
M::MUIItem* ScreenComponent(rt::GameObject* go, std::string_view className) {
    std::vector<M::MUIItem*> items;
    go->GetComponents<M::MUIItem>(items);
    for (M::MUIItem* item : items) {
        if (item->ClassName() == className) return item;
    }
    return nullptr;
}

// How a screen is placed; every screen and popup comes from the object pool.
enum class Placement : uint8_t { Screen, Popup, PopupWithoutDim };

// Places a checked template on the UI root as `placement` says, and returns its component of
// class `className`; null after one error when the root places nothing.
M::MUIItem* PlaceChecked(rt::GameObject* checked, std::string_view className, const std::string& path, Placement placement) {
    M::MUIManager* root = M::MUIManager::instance();
    constexpr bool pooled = true;
    M::MUIItem* created = placement == Placement::Screen ? root->AddUI(checked, pooled)
                                                         : root->ShowPopup(checked, pooled, placement == Placement::Popup);
    // The item the root returns is used only to reach its object; the screen itself is picked by
    // class name, since an object can carry several items.
    M::MUIItem* item = created ? ScreenComponent(created->gameObject(), className) : nullptr;
    if (!item) rt::Log::Error("[UIManager] " + path + ": the UI root did not place the screen");
    return item;
}

} // namespace

const std::string& UIManager::ClassName(UITYPE ui) {
    // Static, because the function returns a reference that must outlive the call.
    static const std::string unknown = "?";
    return Valid(ui) ? kClassNames[static_cast<size_t>(ui)] : unknown;
}

std::string UIManager::TemplatePath(UITYPE ui) { return Valid(ui) ? "Prefabs/UI/" + kClassNames[static_cast<size_t>(ui)] : std::string(); }

void UIManager::InternalInit() {
    // The instance is looked up at each report, so the callback holds no pointer of its own.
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

// Stops at the first live entry from the top; a dead one further down stays until it becomes the
// top, which is why Top and StackClassNames skip empty references themselves.
void UIManager::DropDeadTop() {
    while (!m_uiStack.empty() && !m_uiStack.back()) m_uiStack.pop_back();
}

rt::GameObject* UIManager::CheckedTemplate(UITYPE ui) {
    // The HUD's template also holds its integrity bar, checked with it.
    using View::ScreenTools;
    const ScreenTools::Check check = ui == UITYPE::GameUI ? ScreenTools::Check(View::GameUI::MissingFields) : ScreenTools::Check(ScreenTools::MissingFields);
    const ScreenTools::Source source = IsStackScreen(ui) ? ScreenTools::Source::ResourceCache : ScreenTools::Source::Resources;
    return ScreenTools::LoadChecked(TemplatePath(ui), ClassName(ui), source, check);
}

M::MUIItem* UIManager::Place(UITYPE ui, rt::GameObject* checked) {
    // MainUI and GameUI become screens, ZoomUI a popup without the dim, and the rest, such as
    // PauseUI, popups with it.
    const Placement placement = IsStackScreen(ui)       ? Placement::Screen
                                : ui == UITYPE::ZoomUI ? Placement::PopupWithoutDim
                                                       : Placement::Popup;
    return PlaceChecked(checked, ClassName(ui), TemplatePath(ui), placement);
}

M::MUIItem* UIManager::Create(UITYPE ui) {
    if (!Valid(ui)) {
        rt::Log::Error("[UIManager] Create: no screen type " + std::to_string(static_cast<int>(ui)));
        return nullptr;
    }
    rt::GameObject* checked = CheckedTemplate(ui);
    return checked ? Place(ui, checked) : nullptr;
}

View::LoadingUI* UIManager::CreateLoadingUI() {
    const char* path = View::LoadingUI::Path;
    rt::GameObject* checked = View::ScreenTools::LoadChecked(path, "LoadingUI", View::ScreenTools::Source::Resources);
    return checked ? dynamic_cast<View::LoadingUI*>(PlaceChecked(checked, "LoadingUI", path, Placement::Popup)) : nullptr;
}

M::MUIItem* UIManager::ShowUI(UITYPE ui, Current currentHide) {
    if (!Valid(ui)) {
        rt::Log::Error("[UIManager] ShowUI: no screen type " + std::to_string(static_cast<int>(ui)));
        return nullptr;
    }
    // Checked before the stack or the top screen is touched, so a refused template leaves both
    // unchanged.
    rt::GameObject* checked = CheckedTemplate(ui);
    if (!checked) {
        // The screen under it stays as it was and keeps working; the player is told why nothing
        // opened (the log names the file and the fault). The main screen is refused at start-up,
        // and a level start that cannot show the game screen says so itself.
        if (ui != UITYPE::MainUI && ui != UITYPE::GameUI && Top()) {
            M::MUIManager::instance()->ShowAlert(
                "This screen cannot open",
                std::string(kPlayerNames[static_cast<size_t>(ui)]) + " is damaged in this copy of the game.");
        }
        return nullptr;
    }
    DropDeadTop();
    if (currentHide == Current::Hide) {
        if (M::MUIItem* top = Top()) top->Hide(nullptr);
    }
    M::MUIItem* item = Place(ui, checked);
    if (!item) return nullptr;
    // Init may destroy the screen; the reference then reads empty and the caller gets null instead
    // of a dangling pointer.
    const rt::Ref<M::MUIItem> alive(item);
    // Pushed before Init, so code run from there already finds the new screen on top.
    if (IsStackScreen(ui)) ADDStackUI(item);
    item->Init();
    return alive.Get();
}

void UIManager::ADDStackUI(M::MUIItem* item) {
    // A screen already stacked is not pushed again: closing pops one entry, and a second would
    // keep the closed screen on the stack.
    for (const rt::Ref<M::MUIItem>& entry : m_uiStack) {
        if (entry.Get() == item) return;
    }
    m_uiStack.emplace_back(item);
}

void UIManager::CloseUI(M::MUIItem* item, Below preUIShow) {
    if (!item) return;
    // With dead entries gone, the last entry is the one Top returns, so the pop below removes the
    // closing screen and no other.
    DropDeadTop();
    if (item->type() == M::UI_TYPE::UI) {
        // Only the top screen closes; a screen further down stays where it is.
        if (Top() != item) return;
        m_uiStack.pop_back();
    } else if (item->type() == M::UI_TYPE::POPUP && m_uiStack.empty()) {
        return;
    }
    // Release may destroy the item, so Close is called only if the reference still finds it.
    const rt::Ref<M::MUIItem> closing(item);
    item->Release();
    if (M::MUIItem* live = closing.Get()) live->Close();
    if (preUIShow == Below::Show) {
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
        // Already showing: a second Show and Init would restart the main screen for nothing.
        if (top->state() == M::MUIItem::STATE::SHOW) return;
        top->Show(nullptr);
        top->Init();
        return;
    }
    // With MainUI under GameUI, the first pass closes GameUI and the second finds MainUI, shows it
    // and returns. Without a main screen the loop ends once no live screen is left.
    while (M::MUIItem* current = Top()) {
        if (isMain(current)) {
            current->Show(nullptr);
            current->Init();
            return;
        }
        const rt::Ref<M::MUIItem> closing(current);
        current->Release();
        DropDeadTop();
        // Release may already have taken the screen off the stack, for example through CloseUI.
        // Popping without this comparison would then remove the screen beneath it, possibly the
        // main screen.
        if (!m_uiStack.empty() && m_uiStack.back().Get() == current) m_uiStack.pop_back();
        if (M::MUIItem* live = closing.Get()) live->Close();
        DropDeadTop();
    }
}

} // namespace Quarr::Manager
