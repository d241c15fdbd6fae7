/*
 * Keeps a tree of named developer actions and shows one folder of it at a time as a scrolling list
 * of buttons. Callers file actions under slash-separated paths; class-wide data holds them by
 * folder, so filing needs no panel. Opening creates the panel from its template if there is none,
 * then rebuilds the rows for the current folder. Folder and back entries change that folder string
 * and rebuild again. The folder string is empty for the root and otherwise ends in a slash, and
 * lookups depend on that form.
 */
#include "M/Test/MTest.h"

#include "M/Pool/MObjectPool.h"
#include "M/Pool/ResourceCache.h"
#include "M/Test/MTestItem.h"
#include "M/UI/MDragAnchorItem.h"
#include "M/UI/MUIManager.h"
#include "rt/app/StateReport.h"
#include "rt/core/GameObject.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"
#include "rt/render/Screen.h"
#include "rt/ui/Button.h"
#include "rt/ui/CanvasScaler.h"

#include <nlohmann/json.hpp>

#include <algorithm>

RT_REGISTER_COMPONENT(M::MTest, "M.MTest");

namespace M {

using Type = MTest::ActionData::Type;

const char* ToString(Type type) {
    switch (type) {
    case Type::NONE: return "NONE";
    case Type::CLOSE: return "CLOSE";
    case Type::BACK: return "BACK";
    case Type::FOLDER: return "FOLDER";
    case Type::ITEM: return "ITEM";
    case Type::ITEM_TEXT: return "ITEM_TEXT";
    }
    return "NONE";
}

// ---- ActionData ----

MTest::ActionData::ActionData(std::string name_, Type type_, std::function<void()> action_)
    : name(std::move(name_)), type(type_) {
    // A folder entry ignores the action passed in. Its own action captures a copy of the name
    // rather than the entry, so it stays valid if the entry is replaced or cleared while running.
    if (type == Type::FOLDER) {
        action = [folder = name] { MTest::Into(folder); };
    } else if (type == Type::ITEM_TEXT) {
        rt::Log::Error("[ActionData] ActionData() " + name + " must create with Action<string>");
    } else {
        action = std::move(action_);
    }
}

MTest::ActionData::ActionData(std::string name_, Type type_, std::function<void(const std::string&)> actionWithString_)
    : name(std::move(name_)), type(type_) {
    // The mirror of the other constructor: only ITEM_TEXT takes a callback with text. On a
    // mismatch the entry still exists, but without an action.
    if (type == Type::ITEM_TEXT) {
        actionWithString = std::move(actionWithString_);
    } else {
        rt::Log::Error("[ActionData] ActionData() " + name + " must create with Action");
    }
}

std::string MTest::ActionData::ToString() const { return "[ActionData]" + name + " : " + M::ToString(type); }

// ---- paths and filing ----

std::string MTest::ParentPath(std::string_view path) {
    // The path is expected to end in a slash, so the last one is cut before searching for the
    // previous: "A/B/" becomes "A/B" and gives "A/", while "A/" gives the root, "".
    const size_t last = path.rfind('/');
    if (last == std::string_view::npos) return {};
    const std::string_view cut = path.substr(0, last);
    const size_t slash = cut.rfind('/');
    return slash == std::string_view::npos ? std::string() : std::string(cut.substr(0, slash + 1));
}

std::string MTest::FolderOf(std::string_view path) {
    const size_t last = path.rfind('/');
    return last == std::string_view::npos ? std::string() : std::string(path.substr(0, last + 1));
}

void MTest::EnsureFolder(const std::string& folder) {
    // An existing key means the folder is complete, with its first row and its entry in the
    // parent. Nothing else may therefore create a key with operator[] beforehand.
    if (_dataDic.count(folder)) return;
    if (folder.empty()) {
        _dataDic[folder].push_back(std::make_shared<ActionData>("CLOSE", Type::CLOSE));
        return;
    }
    const std::string parent = ParentPath(folder);
    // Recursion builds missing ancestors first and ends at the root. For "A/B/" the parent is "A/"
    // and the name is 4 - 2 - 1 = 1 character from position 2, "B".
    EnsureFolder(parent);
    const std::string name = folder.substr(parent.size(), folder.size() - parent.size() - 1);
    _dataDic[folder].push_back(std::make_shared<ActionData>("BACK", Type::BACK));
    _dataDic[parent].push_back(std::make_shared<ActionData>(name, Type::FOLDER));
}

void MTest::File(std::string_view path, std::shared_ptr<ActionData> data, const char* caller) {
    // Every segment needs a name: "A//B", "/A" and "A/" name no folder or no entry.
    bool named = !path.empty();
    // The bound includes path.size() so that a trailing slash is caught: for "A/" the second round
    // starts at 2, finds its end at 2 and sees an empty segment.
    for (size_t start = 0; named && start <= path.size();) {
        const size_t slash = std::min(path.find('/', start), path.size());
        named = slash > start;
        start = slash + 1;
    }
    if (!named) {
        rt::Log::Error(std::string("[MTest] ") + caller + "() needs a path of named folders and an entry name, not '" +
                       std::string(path) + "'");
        return;
    }
    const std::string folder = FolderOf(path);
    EnsureFolder(folder);
    std::vector<std::shared_ptr<ActionData>>& list = _dataDic[folder];
    // Name and type together identify an entry. Filing the same pair again replaces it in its old
    // position, while an item and a folder of the same name stand side by side.
    auto same = std::find_if(list.begin(), list.end(), [&](const auto& e) { return e->name == data->name && e->type == data->type; });
    if (same != list.end()) {
        *same = std::move(data);
    } else {
        list.push_back(std::move(data));
    }
    if (_isOpen && navigateString == folder) Refresh();
}

static std::string LastSegment(std::string_view path) {
    const size_t last = path.rfind('/');
    return std::string(last == std::string_view::npos ? path : path.substr(last + 1));
}

void MTest::AddButton(std::string_view path, std::function<void()> action) {
    File(path, std::make_shared<ActionData>(LastSegment(path), Type::ITEM, std::move(action)), "AddButton");
}

void MTest::AddButtonWithText(std::string_view path, std::function<void(const std::string&)> actionWithString) {
    File(path, std::make_shared<ActionData>(LastSegment(path), Type::ITEM_TEXT, std::move(actionWithString)), "AddButtonWithText");
}

void MTest::Clear() {
    // This drops the CLOSE and BACK rows too; EnsureFolder makes them again when something is next
    // filed. The current folder string is kept.
    _dataDic.clear();
    if (_isOpen) Refresh();
}

const std::vector<std::shared_ptr<MTest::ActionData>>& MTest::Entries(const std::string& folder) {
    static const std::vector<std::shared_ptr<ActionData>> none;
    // Uses find, since operator[] would leave an empty folder that EnsureFolder then takes for a
    // finished one.
    auto it = _dataDic.find(folder);
    return it == _dataDic.end() ? none : it->second;
}

std::vector<MTestItem*> MTest::Items() {
    std::vector<MTestItem*> live;
    for (const rt::Ref<MTestItem>& item : _itemList) {
        if (MTestItem* i = item.Get(); i && !i->IsDestroyRequested()) live.push_back(i);
    }
    return live;
}

// ---- the panel ----

void MTest::Init() {
    // A menu already marked for destruction counts as absent, so a replacement can be made before
    // it is gone. Init does not set _instance itself; Awake of the new object does.
    if (MTest* current = _instance.Get(); current && !current->IsDestroyRequested()) return;
    std::shared_ptr<rt::Prefab> prefab = rt::Resources::Load<rt::Prefab>(PrefabPath);
    if (!prefab || !prefab->root()) {
        // A developer tool: the game runs on without it.
        rt::Log::Warning(std::string("[MTest] Init() no template at ") + PrefabPath);
        return;
    }
    if (!prefab->root()->GetComponent<MTest>()) {
        rt::Log::Error(std::string("[MTest] Init() the template ") + PrefabPath + " has no MTest");
        return;
    }
    // Under the UI root's object, which outlives scene changes; its own overlay canvas draws it
    // above every screen and popup of the UI root and takes pointers first.
    rt::Instantiate(*prefab, MUIManager::instance()->transform());
}

void MTest::Awake() {
    if (MTest* other = _instance.Get(); other && other != this && !other->IsDestroyRequested()) {
        rt::Log::Error("[MTest] a second test menu was made; the first one stays");
        rt::Destroy(gameObject());
        return;
    }
    _instance = this;
    rt::StateReport::Register("testMenu", [] {
        return nlohmann::ordered_json{{"open", MTest::IsOpen()}, {"folder", MTest::navigateString}};
    });
    // One canvas unit per screen pixel, whatever the screen.
    if (rt::ui::CanvasScaler* scaler = canvasScaler.Get()) {
        scaler->SetReferenceResolution({static_cast<float>(rt::Screen::width()), static_cast<float>(rt::Screen::height())});
    }
    if (rt::RectTransform* open = _bt_openTrans.Get()) {
        // A floating button (MDragAnchorItem) opens the menu on its taps only, not after a drag.
        if (auto* anchor = open->gameObject()->GetComponent<MDragAnchorItem>()) {
            anchor->onClick.Add([] { MTest::Open(); });
        } else if (auto* button = open->gameObject()->GetComponent<rt::ui::Button>()) {
            button->AddClickListener([] { MTest::Open(); });
        }
    }
    // The button setting may have been changed before this menu existed, so it is applied here.
    ApplyOpenState();
}

void MTest::OnDestroy() {
    // A rejected second menu, or an old one already replaced, must not reset the state of the menu
    // in use. Filed entries and the current folder survive for the next menu.
    if (_instance.Get() == this) {
        rt::StateReport::Unregister("testMenu");
        _instance = nullptr;
        _itemList.clear();
        _isOpen = false;
    }
}

void MTest::ApplyOpenState() {
    if (rt::RectTransform* open = _bt_openTrans.Get()) open->gameObject()->SetActive(!_isOpen && _showOpenButton);
    if (rt::RectTransform* panel = _scrollRectTrans.Get()) {
        panel->SetAnchoredPosition({_isOpen ? OpenPositionX : ClosePositionX, 0.0f});
        // Closed, it lies past the screen edge, where pointers beyond the screen would still hit it.
        panel->gameObject()->SetActive(_isOpen);
    }
}

void MTest::SetShowOpenButton(bool show) {
    _showOpenButton = show;
    if (MTest* menu = _instance.Get()) menu->ApplyOpenState();
}

void MTest::Open() {
    Init();
    MTest* menu = _instance.Get();
    if (!menu) return;
    _isOpen = true;
    Refresh();
    menu->ApplyOpenState();
}

void MTest::Close() {
    Init();
    MTest* menu = _instance.Get();
    if (!menu) return;
    _isOpen = false;
    menu->ApplyOpenState();
}

void MTest::Into(std::string_view path) {
    // The name is relative to the folder now shown: "B" while in "A/" leads to "A/B/".
    navigateString += std::string(path) + "/";
    Refresh();
}

void MTest::Back() {
    navigateString = ParentPath(navigateString);
    Refresh();
}

void MTest::Navigate(std::string_view path) {
    // Taken as it is, so a folder needs its trailing slash: "A/B" matches no key and shows an
    // empty list.
    navigateString = std::string(path);
    Refresh();
}

void MTest::Refresh() {
    Init();
    // Rows go back to the pool before the list is rebuilt; those destroyed or already recycled are
    // skipped.
    for (const rt::Ref<MTestItem>& item : _itemList) {
        if (MTestItem* i = item.Get(); i && MObjectPool::IsSpawned(i)) MObjectPool::Recycle(i);
    }
    _itemList.clear();
    MTest* menu = _instance.Get();
    rt::RectTransform* container = menu ? menu->_containerTrans.Get() : nullptr;
    if (!container) return;

    const auto entries = Entries(navigateString); // a copy: an action may file entries meanwhile
    const MTestItem* prefab = MTestItem::Prefab();
    const rt::RectTransform* layout = prefab ? prefab->gameObject()->rectTransform() : nullptr;
    const float height = layout ? layout->sizeDelta().y : 0.0f;
    const float spacing = menu->_itemSpacing;
    // With a height of 60 and spacing of 10, two rows land at -10 and -80 and y ends at -150,
    // giving a container height of 150: both rows plus a gap above, between and below.
    float y = -spacing;
    for (const std::shared_ptr<ActionData>& data : entries) {
        MTestItem* item = MTestItem::Create(container, data);
        if (!item) break;
        if (rt::RectTransform* r = item->gameObject()->rectTransform()) r->SetAnchoredPosition({r->anchoredPosition().x, y});
        y -= height + spacing;
        _itemList.emplace_back(item);
    }
    container->SetSizeDelta({container->sizeDelta().x, -y});
    container->SetAnchoredPosition({container->anchoredPosition().x, 0.0f});
}

void MTest::ScrollIntoView(const MTestItem* item) {
    MTest* menu = _instance.Get();
    rt::RectTransform* container = menu ? menu->_containerTrans.Get() : nullptr;
    const rt::RectTransform* panel = menu ? menu->_scrollRectTrans.Get() : nullptr;
    const rt::RectTransform* r = item ? item->gameObject()->rectTransform() : nullptr;
    if (!container || !panel || !r) return;
    // Items hang from the container's top edge: their anchored y runs from 0 downwards.
    const float top = -r->anchoredPosition().y - menu->_itemSpacing;
    const float bottom = -r->anchoredPosition().y + r->rect().height + menu->_itemSpacing;
    const float view = panel->rect().height;
    float scrolled = container->anchoredPosition().y;
    // Scrolls only as far as needed. With a view of 200, spacing 10 and a 60-high row at -290,
    // bottom is 360, so an unscrolled list moves to 160. The bottom test comes last and wins when
    // the row and its margins exceed the view.
    if (top < scrolled) scrolled = top;
    if (bottom > scrolled + view) scrolled = bottom - view;
    container->SetAnchoredPosition({container->anchoredPosition().x, std::max(0.0f, scrolled)});
}

void MTest::Reflect(rt::FieldVisitor& v) {
    // Users of these references test them for null, so a template without one loses only the part
    // that depends on it.
    v("_bt_openTrans", _bt_openTrans);
    v("_scrollRectTrans", _scrollRectTrans);
    v("_containerTrans", _containerTrans);
    v("canvasScaler", canvasScaler);
    v("_itemSpacing", _itemSpacing);
}

} // namespace M
