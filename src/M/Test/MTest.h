#pragma once
// MTest: the in-game developer menu. A panel at the right screen edge lists named entries in
// folders; an entry is a button that runs an action, or a button with a text field whose text is
// handed to its action. Controllers register entries by path ("User/SetCoin"): the entry is named
// after the last segment and filed in the folder named by the text before the last "/".
//
// Folders: a folder path is its names each followed by "/" ("User/", "A/B/"); the root is "".
// Filing an entry makes every folder on its way once: a FOLDER entry in the parent, and a BACK
// entry (the root: a CLOSE entry) at the top of the new folder's list. Registering the same name
// and kind again in a folder replaces the entry's action, so a debug component that comes back
// with a new scene does not list its entries twice.
//
// The panel is one scene object made from the template "M/Test/MTest" (Init): an overlay canvas
// placed under the UI root's object (MUIManager), so it is kept across scene changes and drawn and
// hit above every screen and popup. Its open button is shown only while showOpenButton is set
// (a developer build's switch); it floats (MDragAnchorItem): dragged, it settles in the nearest
// screen corner, and only a tap opens the menu. Open and Close work either way. While the panel
// exists the state line has "testMenu": {"open", "folder"}. The table, the folder path and the
// item widgets on display are class-wide: registrations may come before the panel exists.
// Item widgets (MTestItem) come from the object pool. Main thread only.

#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Reflect.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace rt::ui {
class CanvasScaler;
}

namespace M {

class MTestItem;

class MTest : public rt::Behaviour {
public:
    class ActionData {
    public:
        enum class Type : int32_t {
            NONE = 0,      // shows the name; a tap does nothing
            CLOSE = 1,     // "CLOSE"; closes the menu
            BACK = 2,      // "< BACK"; goes up one folder
            FOLDER = 3,    // "[" + name + "]"; enters the folder `name`
            ITEM = 4,      // the name; runs `action`
            ITEM_TEXT = 5, // the name with a text field; runs `actionWithString` with the field's text
        };

        // FOLDER stores an action that enters the folder `name`, whatever is passed; ITEM_TEXT is
        // refused (logged, no action stored): it needs the form with a text callback.
        ActionData(std::string name, Type type, std::function<void()> action = {});
        // Only for ITEM_TEXT; any other type is refused (logged, nothing stored).
        ActionData(std::string name, Type type, std::function<void(const std::string&)> actionWithString);

        // "[ActionData]" + name + " : " + the type's name.
        std::string ToString() const;

        std::string name;
        Type type = Type::NONE;
        std::function<void()> action;
        std::function<void(const std::string&)> actionWithString;
    };

    // Where the resources keep the panel's template.
    static constexpr const char* PrefabPath = "M/Test/MTest";
    // Anchored x of the scroll panel when open and when closed (off the right edge).
    static constexpr float OpenPositionX = -200.0f;
    static constexpr float ClosePositionX = 200.0f;

    // Makes the panel from the template when there is none; it survives scene changes.
    static void Init();
    // Files an ITEM entry named after the last segment of `path`.
    static void AddButton(std::string_view path, std::function<void()> action);
    // Files an ITEM_TEXT entry named after the last segment of `path`.
    static void AddButtonWithText(std::string_view path, std::function<void(const std::string&)> actionWithString);
    // Empties the table (the panel shows nothing until entries are filed again).
    static void Clear();

    // Ensure the panel exists, then open (refresh, hide the open button, slide the panel in) or
    // close it (show the open button when allowed, slide the panel out).
    static void Open();
    static void Close();
    static bool IsOpen() { return _isOpen; }

    // Appends `path` + "/" to navigateString, then refreshes.
    static void Into(std::string_view path);
    // Up one folder ("A/B/" -> "A/" -> ""), then refreshes.
    static void Back();
    // Sets navigateString to `path`, then refreshes.
    static void Navigate(std::string_view path);
    // Rebuilds the item widgets of the current folder (scrolled to the top).
    static void Refresh();
    // Scrolls the list just far enough that `item` lies wholly inside the panel.
    static void ScrollIntoView(const MTestItem* item);

    // The folder path one level up from `path` (the rule Back applies).
    static std::string ParentPath(std::string_view path);
    // The folder an entry registered under `path` goes to ("User/SetCoin" -> "User/").
    static std::string FolderOf(std::string_view path);

    // The entries of a folder (empty when it has none) and the widgets on display.
    static const std::vector<std::shared_ptr<ActionData>>& Entries(const std::string& folder);
    static std::vector<MTestItem*> Items();
    // The panel, or nullptr before Init (or when the template could not be made).
    static MTest* instance() { return _instance.Get(); }

    // Whether the open button may show (the developer switch); applied at once to a panel.
    static void SetShowOpenButton(bool show);
    static bool ShowOpenButton() { return _showOpenButton; }

    static inline std::string navigateString;

    void Awake() override;
    void OnDestroy() override;
    void Reflect(rt::FieldVisitor& v) override;

    rt::RectTransform* containerTrans() const { return _containerTrans.Get(); }
    rt::RectTransform* openButtonTrans() const { return _bt_openTrans.Get(); }
    rt::RectTransform* scrollRectTrans() const { return _scrollRectTrans.Get(); }

private:
    static void File(std::string_view path, std::shared_ptr<ActionData> data, const char* caller);
    // Makes `folder` (and the folders above it) when it does not exist yet.
    static void EnsureFolder(const std::string& folder);
    void ApplyOpenState();

    static inline rt::Ref<MTest> _instance;
    static inline std::map<std::string, std::vector<std::shared_ptr<ActionData>>, std::less<>> _dataDic;
    static inline std::vector<rt::Ref<MTestItem>> _itemList;
    static inline bool _isOpen = false;
    static inline bool _showOpenButton = false;

    rt::Ref<rt::RectTransform> _bt_openTrans;
    rt::Ref<rt::RectTransform> _scrollRectTrans;
    rt::Ref<rt::RectTransform> _containerTrans;
    rt::Ref<rt::ui::CanvasScaler> canvasScaler;
    // Gap between item widgets and around them, canvas units; set in the template.
    float _itemSpacing = 8.0f;
};

const char* ToString(MTest::ActionData::Type type);

} // namespace M
