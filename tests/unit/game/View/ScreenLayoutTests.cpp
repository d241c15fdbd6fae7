// Every screen's texts fit where they are drawn, at the portrait sizes the game is shown at: each
// shipped screen template is placed on a canvas scaled as the UI root's (720 reference units
// across), its texts filled with the longest content the game puts there (from the shipped
// database), and then every shown text
//   - needs no more room than its rectangle (one line across it, or its wrapped lines down it),
//   - lies inside its panel (the nearest enclosing picture that is not a button) and the screen,
//   - and no shown button lies over a text that is not its own.
#include "LevelScreenFixture.h"

#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Template.h"
#include "rt/render/Screen.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/CanvasScaler.h"
#include "rt/ui/Image.h"
#include "rt/ui/Text.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <fstream>
#include <map>
#include <string>
#include <vector>

namespace {

using testing_game::LevelScreenTest;

// Both tests below assume x0 <= x1 and y0 <= y1, an order BoxOf establishes by taking the minimum
// and maximum of two opposite corners.
struct Box {
    float x0, y0, x1, y1; // world units
    // The slack absorbs rounding in the layout: with 0.5, a text starting at -0.4 still lies
    // inside a panel starting at 0, while one starting at -0.6 does not.
    bool Contains(const Box& o, float slack = 0.5f) const {
        return o.x0 >= x0 - slack && o.y0 >= y0 - slack && o.x1 <= x1 + slack && o.y1 <= y1 + slack;
    }
    // The comparisons are strict and have no slack, so boxes that merely share an edge do not
    // overlap: a button starting at y = 100 is clear of a text ending at 100.
    bool Overlaps(const Box& o) const { return o.x0 < x1 && x0 < o.x1 && o.y0 < y1 && y0 < o.y1; }
};

// Corners 0 and 2 are diagonal opposites, which is enough for a rectangle whose sides run along
// the axes.
Box BoxOf(const rt::RectTransform& r) {
    glm::vec3 c[4];
    r.GetWorldCorners(c);
    return {std::min(c[0].x, c[2].x), std::min(c[0].y, c[2].y), std::max(c[0].x, c[2].x), std::max(c[0].y, c[2].y)};
}

// Walks up from `t` and puts each name in front, stopping before `root`. A Coin under CoinPanel
// gives "/CoinPanel/Coin", the same form as the keys of LongestTexts and kAlternatives; the root
// itself gives "/".
std::string PathOf(const rt::Transform* t, const rt::Transform* root) {
    std::string path;
    for (; t && t != root; t = t->parent()) path = "/" + t->gameObject()->name() + path;
    return path.empty() ? "/" : path;
}

// Objects a screen shows one at a time, in the same place: each is checked with the others hidden.
const std::map<std::string, std::vector<std::string>> kAlternatives{
    {"GameResultUI", {"/AdsCoin", "/Continue"}},
    {"GameRetryUI", {"/Retry", "/NoRetry"}},
};

// The longest texts the game writes into each screen, by template and path.
std::map<std::string, std::map<std::string, std::vector<std::string>>> LongestTexts() {
    // Reads the shipped database from the asset directory, not the test's own resource tree, so a
    // longer name or a higher price added to the game is measured on the next run. The parse
    // throws if the file cannot be read.
    std::ifstream in(std::string(WRECKONING_ASSET_DIR) + "/Resources/Database/GameDatabase.json");
    const nlohmann::json db = nlohmann::json::parse(in);
    std::vector<std::string> names;
    int reward = 0, magazine = 0, reserve = 0, price = 0;
    for (const nlohmann::json& table : db["tables"]) {
        for (const nlohmann::json& row : table["rows"]) {
            const nlohmann::json& v = row["values"];
            // Each table other than ModelData is read as a list of weapons, so its rows must have
            // name, bulletCount, bulletMaxCount and price. A table of another kind needs its own
            // branch here.
            if (table["name"] == "ModelData") {
                reward = std::max(reward, v["rewardCoin"].get<int>());
            } else {
                names.push_back(v["name"].get<std::string>());
                magazine = std::max(magazine, v["bulletCount"].get<int>());
                reserve = std::max(reserve, v["bulletMaxCount"].get<int>());
                price = std::max(price, v["price"].get<int>());
            }
        }
    }
    // Both texts appear in the same field and are both tried, since the count of characters does
    // not tell which one is wider.
    const std::vector<std::string> levels{"LEVEL 12", "ALL CLEAR"};
    const std::vector<std::string> coins{"99999"};
    // The outer keys are template names under Prefabs/UI, the inner ones paths below the
    // template's root. A screen with an empty map is still checked with the texts its template
    // holds. The result screen's coins use the highest multiplier, ten: a top reward of 100 would
    // be measured as "+ 1000".
    return {
        {"MainUI", {{"/Level", levels}, {"/CoinPanel/Coin", coins}}},
        {"GameUI", {{"/Level", levels}, {"/Controls/Ammo/Count", {std::to_string(magazine) + "/" + std::to_string(reserve)}}}},
        {"GameResultUI", {{"/Level", levels}, {"/CoinRow/Coin", {"+ " + std::to_string(reward * 10)}}, {"/Reward/Multiplier", {"x10"}}}},
        {"GameRetryUI", {{"/Level", levels}, {"/Retry/AmmoRow/Ammo", {"+ " + std::to_string(magazine)}}}},
        {"WeaponTryUI", {{"/WeaponName", names}}},
        {"StoreUI",
         {{"/CoinPanel/Coin", coins},
          {"/Details/Name", names},
          {"/Details/Stats/Fire/Value", {"0.35"}},
          {"/Details/Stats/Ammo/Value", {std::to_string(magazine)}},
          {"/Details/Stats/Total/Value", {std::to_string(reserve)}}}},
        {"StoreUIWeaponItem", {{"/Body/Price", {std::to_string(price)}}}},
        {"ModelSelectUI", {}}, {"OptionUI", {}}, {"PauseUI", {}}, {"LoadingUI", {}},
    };
}

class ScreenLayoutTest : public LevelScreenTest {
protected:
    void SetUp() override {
        LevelScreenTest::SetUp();
        // The templates are measured with the shipped fonts, since a text's preferred size depends
        // on its font. ForgetResources comes after the copies so that later loads look at the
        // completed tree.
        for (const char* folder : {"Fonts", "Animators", "RenderTextures"}) {
            std::filesystem::copy(std::filesystem::path(WRECKONING_ASSET_DIR) / "Resources" / folder, m_root / "assets/Resources" / folder,
                                  std::filesystem::copy_options::recursive);
        }
        ForgetResources();
    }

    // Places `name` alone on a canvas of the screen's size scaled as the UI root's; its root.
    rt::GameObject* Place(const std::string& name) {
        // Returns null for a template that does not load or has no root; the test asserts on the
        // result before using it.
        auto prefab = rt::Resources::Load<rt::Prefab>("Prefabs/UI/" + name);
        if (!prefab || !prefab->root()) return nullptr;
        rt::GameObject* canvasObject = rt::GameObject::CreateUI("Canvas");
        canvasObject->AddComponent<rt::ui::Canvas>();
        auto* scaler = canvasObject->AddComponent<rt::ui::CanvasScaler>();
        scaler->SetUiScaleMode(rt::ui::ScaleMode::ScaleWithScreenSize);
        scaler->SetReferenceResolution({720.0f, 1280.0f});
        scaler->SetScreenMatchMode(rt::ui::ScreenMatchMode::MatchWidthOrHeight);
        // A match of 0 scales by width alone, so the reference height has no effect. At 1080 x
        // 2400 the scale is 1080 / 720 = 1.5 and the canvas is 1600 units high; at 720 x 1280 the
        // scale is 1 and the height 1280.
        scaler->SetMatchWidthOrHeight(0.0f);
        m_canvas = canvasObject;
        return rt::Instantiate(*prefab, canvasObject->transform());
    }

    // Every fault of one placed screen, one line each.
    static std::vector<std::string> Faults(rt::GameObject* root, const Box& screen) {
        std::vector<std::string> faults;
        std::vector<rt::ui::Text*> texts;
        root->GetComponentsInChildren(texts);
        std::vector<rt::ui::Button*> buttons;
        root->GetComponentsInChildren(buttons);
        const Box rootBox = BoxOf(*root->rectTransform());
        for (const rt::ui::Text* text : texts) {
            // Hidden texts are skipped, which is what lets the test check one alternative at a
            // time by deactivating the others.
            if (!text->gameObject()->activeInHierarchy() || text->text().empty()) continue;
            const rt::RectTransform& r = *text->rectTransform();
            const std::string where = PathOf(text->transform(), root->transform()) + " \"" + text->text() + "\"";
            const glm::vec2 needs = text->preferredSize();
            const rt::Rect has = r.rect();
            // A wrapped text can grow only downwards, so its height is compared; a single line is
            // compared by width. Both sizes are in the text's local units, whereas the boxes below
            // are in world units.
            if (text->wrap() ? needs.y > has.height + 0.5f : needs.x > has.width + 0.5f) {
                faults.push_back(where + " needs " + std::to_string(text->wrap() ? needs.y : needs.x) + " units, has " +
                                 std::to_string(text->wrap() ? has.height : has.width));
            }
            const Box box = BoxOf(r);
            if (!screen.Contains(box)) faults.push_back(where + " runs off the screen");
            if (!rootBox.Contains(box)) faults.push_back(where + " runs past the screen's panel");
            // Only the nearest qualifying picture counts, hence the break after it. The walk ends
            // before the root, whose box has already been checked above.
            for (const rt::Transform* up = text->transform()->parent(); up && up != root->transform(); up = up->parent()) {
                const auto* picture = up->gameObject()->GetComponent<rt::ui::Image>();
                // An image without a sprite is not taken for a panel, and a button's picture is
                // passed over in favour of the panel further up.
                if (!picture || !picture->sprite() || up->gameObject()->GetComponent<rt::ui::Button>()) continue;
                if (!BoxOf(*up->gameObject()->rectTransform()).Contains(box)) {
                    faults.push_back(where + " runs past its panel " + PathOf(up, root->transform()));
                }
                break;
            }
            for (const rt::ui::Button* button : buttons) {
                const auto* picture = button->gameObject()->GetComponent<rt::ui::Image>();
                if (!button->gameObject()->activeInHierarchy() || !picture || !picture->sprite()) continue; // a bare hit area
                // A button's own label is meant to lie on it.
                if (text->transform()->IsChildOf(button->transform())) continue;
                if (BoxOf(*button->gameObject()->rectTransform()).Overlaps(box)) {
                    faults.push_back(where + " lies under the button " + PathOf(button->transform(), root->transform()));
                }
            }
        }
        return faults;
    }

    // The canvas made by the latest Place, kept so the test can measure it and then destroy it
    // together with the screen below it.
    rt::GameObject* m_canvas = nullptr;
};

TEST_F(ScreenLayoutTest, EveryTextOfEveryScreenFitsItsBoxAndItsPanelAtNineBySixteenAndNineByTwenty) {
    const auto longest = LongestTexts();
    for (const glm::ivec2 size : {glm::ivec2(720, 1280), glm::ivec2(1080, 2400)}) {
        rt::Screen::SetSize(size.x, size.y);
        for (const auto& [name, fills] : longest) {
            const std::string at = name + " at " + std::to_string(size.x) + " x " + std::to_string(size.y);
            rt::GameObject* root = Place(name);
            ASSERT_TRUE(root) << at;
            // Rectangles are measured only after this frame; before it the canvas does not yet
            // have the new screen size.
            Frames(1); // the canvas takes the screen's size
            // Screen space: the canvas's world units are screen pixels.
            const Box canvas = BoxOf(*m_canvas->rectTransform());
            ASSERT_NEAR(canvas.x1 - canvas.x0, static_cast<float>(size.x), 1.0f) << at;
            const Box shown{canvas.x0, canvas.y0, canvas.x1, canvas.y1};
            // Find takes a path relative to the root without a leading slash, so "/CoinPanel/Coin"
            // is looked up as "CoinPanel/Coin".
            const auto find = [&](const std::string& path) { return root->transform()->Find(path.substr(1)); };
            // A screen without alternatives gets one pass under an empty name, which switches
            // nothing.
            std::vector<std::string> variants{""};
            if (auto it = kAlternatives.find(name); it != kAlternatives.end()) variants = it->second;
            std::vector<std::string> faults;
            for (const std::string& kept : variants) {
                if (!kept.empty()) {
                    for (const std::string& other : kAlternatives.at(name)) {
                        ASSERT_TRUE(find(other)) << at << ": no " << other;
                        // Each alternative is set on every pass, so the one kept last time is
                        // hidden again.
                        find(other)->gameObject()->SetActive(other == kept);
                    }
                }
                // Checks the screen before this pass fills anything. On the first pass that means
                // the template's own texts; on a second, the last candidates of the pass before.
                for (std::string& fault : Faults(root, shown)) faults.push_back(std::move(fault));
                for (const auto& [path, candidates] : fills) {
                    rt::Transform* t = find(path);
                    ASSERT_TRUE(t) << at << ": no " << path;
                    auto* text = t->gameObject()->GetComponent<rt::ui::Text>();
                    ASSERT_TRUE(text) << at << ": " << path << " is no text";
                    for (const std::string& candidate : candidates) {
                        // Texts change one at a time and keep their last candidate while the next
                        // one is tried. A text inside the hidden alternative is filled too, but
                        // Faults passes over it.
                        text->SetText(candidate);
                        for (std::string& fault : Faults(root, shown)) faults.push_back(std::move(fault));
                    }
                }
            }
            // The same fault turns up in many rounds. Sorting comes first because unique removes
            // only neighbouring duplicates.
            std::sort(faults.begin(), faults.end());
            faults.erase(std::unique(faults.begin(), faults.end()), faults.end());
            // These failures are not fatal, so a single run lists the faults of all screens at
            // both sizes.
            for (const std::string& fault : faults) ADD_FAILURE() << at << ": " << fault;
            rt::Destroy(m_canvas);
            Frames(1);
        }
    }
}

} // namespace
