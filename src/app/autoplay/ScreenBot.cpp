// ScreenBot. Sections: placing and the frame, taps and drags, the screens, the popups, reports.
#include "app/autoplay/ScreenBot.h"

#include "M/UI/MUIItem.h"
#include "M/UI/MUIManager.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/Game/DemolitionModel.h"
#include "game/Game/Player.h"
#include "game/Manager/GameManager.h"
#include "game/Manager/UIManager.h"
#include "game/Model/Weapon.h"
#include "game/View/GameResultUI.h"
#include "game/View/GameRetryUI.h"
#include "game/View/GameUI.h"
#include "game/View/MainUI.h"
#include "game/View/ModelSelectUI.h"
#include "game/View/ModelSelectUIItem.h"
#include "game/View/PauseUI.h"
#include "game/View/StoreUI.h"
#include "game/View/StoreUIWeaponItem.h"
#include "game/View/WeaponTryUI.h"
#include "kits/ads/AdOverlay.h"
#include "rt/core/App.h"
#include "rt/app/Input.h"
#include "rt/app/ProcessMemory.h"
#include "rt/core/GameObject.h"
#include "rt/core/RectTransform.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"
#include "rt/ui/Button.h"
#include "rt/ui/Canvas.h"
#include "rt/ui/EventHandlers.h"
#include "rt/ui/EventSystem.h"
#include "rt/ui/GraphicRaycaster.h"
#include "rt/ui/ScrollRect.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <iostream>

RT_REGISTER_COMPONENT(app::ScreenBot, "app.ScreenBot");

namespace app {
namespace {

using Quarr::Control::ModelControl;
using Quarr::Control::PlayerControl;
using Quarr::Control::TabulaControl;
using Quarr::Control::UserControl;
using Quarr::Manager::GameManager;
using Quarr::Manager::GameStatus;
using Quarr::Manager::UIManager;
namespace View = Quarr::View;

enum EventKind { kDown, kMove, kUp };

bool Trace() {
    static const bool on = std::getenv("WRECKONING_BOT_TRACE") != nullptr;
    return on;
}

// Shown and settled: a tap now reaches it.
bool Settled(const M::MUIItem* item) { return item && item->state() == M::MUIItem::STATE::SHOW && !item->IsTransitioning(); }

// The screen rectangle of a UI rectangle (its corners through its root canvas), or empty.
std::optional<rt::Rect> ScreenRect(const rt::RectTransform* rect) {
    // A null rectangle, one outside a canvas, or a corner that cannot be placed on the screen
    // gives an empty result, which Tappable and ScrollTo treat as out of reach.
    const rt::ui::Canvas* canvas = rect ? rect->gameObject()->GetComponentInParent<rt::ui::Canvas>() : nullptr;
    if (!canvas) return std::nullopt;
    const rt::Rect local = rect->rect();
    const auto a = canvas->rootCanvas()->WorldToScreenPoint(rect->TransformPoint(glm::vec3(local.min(), 0.0f)));
    const auto b = canvas->rootCanvas()->WorldToScreenPoint(rect->TransformPoint(glm::vec3(local.max(), 0.0f)));
    if (!a || !b) return std::nullopt;
    // The two corners may come out in either order on the screen, so they are sorted per axis:
    // (100, 300) and (200, 250) give a rectangle at (100, 250), 100 wide and 50 high.
    const glm::vec2 lo = glm::min(*a, *b), hi = glm::max(*a, *b);
    return rt::Rect{lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

std::optional<glm::vec2> ButtonCentre(rt::ui::Button* button) {
    // Placements are brought up to date before measuring, so that the centre matches the current
    // layout. The button must not be null; both callers test it first.
    rt::ui::Canvas::UpdateAllPlacements();
    const std::optional<rt::Rect> r = ScreenRect(button->gameObject()->rectTransform());
    if (!r) return std::nullopt;
    return r->center();
}

// An unknown id, such as that of no equipped weapon, costs 0, so any weapon with a positive price
// ranks above it.
int32_t PriceOf(const std::string& id) {
    const auto record = TabulaControl::GetWeaponData(id);
    return record ? record->price : 0;
}

} // namespace

// ----- Placing and the frame -----

void PlaceScreenBot(int levels, uint64_t seed, const BotSettings& play) {
    ScreenBotSettings settings;
    settings.levels = levels;
    settings.seed = seed;
    settings.quitWhenDone = play.quitWhenDone;
    settings.play = play;
    ScreenBot::Place(settings);
}

ScreenBot* ScreenBot::Place(const ScreenBotSettings& settings) {
    rt::GameObject* go = rt::GameObject::Create("ScreenBot");
    rt::SceneManager::DontDestroyOnLoad(go);
    ScreenBot* bot = go->AddComponent<ScreenBot>();
    bot->m_settings = settings;
    // The multiplier is odd, so in 64-bit wrapping arithmetic two different seeds cannot end up
    // with the same starting state.
    bot->m_random = settings.seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull;
    BotSettings play = settings.play;
    // The inner Bot must not run levels or end the run by itself: it plays in the frames OnGameUI
    // gives it, and quitting is left to Stop.
    play.driven = true;
    play.quitWhenDone = false;
    bot->m_bot = Bot::Place(play);
    // Whether the peak can be read per level: the first level's peak then starts here.
    if (settings.memoryEvery > 0) {
        // m_peaks exists only when memory reports are on; ReportMemory relies on that. It is told
        // whether the restart worked, since without one there are no peaks per window to print.
        bot->m_peaks.emplace(rt::RestartPeakResident());
        rt::RestartHeapPeak();
    }
    return bot;
}

// A frame does one thing: send a queued pointer event, wait out the settling time, or let Act look
// at the screens. Act therefore never decides anything halfway through a tap or a drag.
void ScreenBot::Update() {
    if (m_stopped) return;
    // One queued pointer event a frame: a tap is a press and, a frame later, a release.
    if (!m_events.empty()) {
        // The event is copied out, so it stays valid after pop_front has removed the original.
        const auto [kind, at] = m_events.front();
        m_events.pop_front();
        if (kind == kDown) rt::Input::QueuePress(at);
        if (kind == kMove) rt::Input::QueueMove(at);
        if (kind == kUp) rt::Input::QueueRelease(at);
        return;
    }
    // The wait starts once the queue is empty. With settleFrames at 10, a tap in frame 0 is
    // released in frame 1, frames 2 to 11 pass idle, and Act runs again in frame 12.
    if (m_settle > 0) {
        --m_settle;
        return;
    }
    Act();
}

// Whatever lies on top is dealt with first: advertisement, then popup, then screen. A frame in
// which nothing could be tapped ends in Situation, which keeps the time for the stuck limit.
void ScreenBot::Act() {
    if (!UserControl::IsLoaded() || !UIManager::instance()->Top()) return Situation("start-up");

    // A window's advertisement: closed once its countdown allows.
    for (kits::ads::AdOverlay* overlay : rt::SceneManager::FindObjectsOfType<kits::ads::AdOverlay>()) {
        if (!overlay->isActiveAndEnabled()) continue;
        // A rewarded advertisement is left to run its countdown to the end even if it could be
        // closed sooner, because the reward depends on watching it through.
        if (overlay->CanClose() && (!overlay->rewarded() || overlay->remaining() <= 0.0f)) {
            if (Tap(overlay->closeButton(), "advertisement close")) return;
        }
        // While an advertisement is up nothing beneath it is handled, whether or not its close
        // button could be tapped.
        return Situation("advertisement");
    }

    // The topmost popup, then the screen on top of the stack.
    const M::MUIManager::Container& popups = M::MUIManager::PopupList();
    // The list is walked from its back, where the topmost popup is; entries that are gone, removed
    // or not yet shown are passed over.
    for (auto it = popups.rbegin(); it != popups.rend(); ++it) {
        M::MUIItem* popup = it->Get();
        if (!popup || popup->state() == M::MUIItem::STATE::REMOVED || popup->state() == M::MUIItem::STATE::NONE) continue;
        // A popup still in transition also holds back the screen below it, so no tap is aimed at a
        // moving button.
        if (!Settled(popup)) return Situation(std::string(popup->ClassName()) + " (opening or closing)");
        if (OnPopup(popup)) return;
        break;
    }
    M::MUIItem* top = UIManager::instance()->Top();
    // The game screen is taken before the Settled test, so a transition of its own does not
    // interrupt play.
    if (auto* hud = dynamic_cast<View::GameUI*>(top)) return OnGameUI(hud);
    if (!Settled(top)) return Situation(std::string(top->ClassName()) + " (opening or closing)");
    if (auto* main = dynamic_cast<View::MainUI*>(top)) return OnMainUI(main);
    Situation(std::string(top->ClassName()));
}

// The timer measures how long the same text has been reported without a break in between. A
// different text starts it again, and so does a tap, which clears m_situation. Texts passed here
// should therefore not contain values that change from frame to frame, or the limit would not be
// reached.
void ScreenBot::Situation(const std::string& what) {
    // Unscaled time keeps the limit running when the game's time scale is zero.
    const double now = rt::Time::unscaledTime();
    if (what != m_situation) {
        m_situation = what;
        m_situationSince = now;
        return;
    }
    if (now - m_situationSince > m_settings.maxWaitSeconds) {
        char why[256];
        std::snprintf(why, sizeof why, "stuck: %.0f s on %s with nothing to do", now - m_situationSince, what.c_str());
        Stop(1, why);
    }
}

void ScreenBot::Stop(int status, const std::string& why) {
    // Play is closed first, so the finger goes up and the figures reach m_run before the bot goes
    // quiet.
    if (m_playing) EndPlay();
    std::cout << "bot: " << why << std::endl;
    // Update does nothing from here on, but the current frame is still running: callers that may
    // have stopped through Report have to test m_stopped before they act further.
    m_stopped = true;
    if (m_settings.quitWhenDone) rt::App::RequestQuit(status);
}

bool ScreenBot::Chance() {
    // splitmix64: the bot's own stream, so its choices leave the game's randomness alone.
    uint64_t z = (m_random += 0x9E3779B97F4A7C15ull);
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits, as many as a double holds exactly, become a number from 0 up to but not
    // including 1. A watchChance of 0 therefore gives false for each draw and 1 gives true.
    return static_cast<double>(z >> 11) * 0x1.0p-53 < static_cast<double>(m_settings.watchChance);
}

// ----- Taps and drags -----

bool ScreenBot::Tappable(rt::ui::Button* button) {
    if (!button || !button->isActiveAndEnabled() || button->IsDestroyRequested() || !button->IsInteractable()) return false;
    if (!rt::ui::EventSystem::IsEnabled()) return false;
    const std::optional<glm::vec2> centre = ButtonCentre(button);
    if (!centre) return false;
    // The topmost hit at the centre must lead to this very button as its click handler. A button
    // covered there by a popup or another control fails, even though it is active and interactable
    // itself.
    const rt::ui::RaycastResult hit = rt::ui::GraphicRaycaster::RaycastTop(*centre);
    return rt::ui::ExecuteEvents::GetEventHandler<rt::ui::IPointerClickHandler>(hit.gameObject.Get()) == button->gameObject();
}

// True means the tap was sent, not that the button has answered; the next Act reads the outcome
// from the state of the screens. A null button gives false, so callers may pass one on without a
// test.
bool ScreenBot::Tap(rt::ui::Button* button, const char* what) {
    if (!Tappable(button)) return false;
    const glm::vec2 centre = *ButtonCentre(button);
    if (Trace()) std::fprintf(stderr, "bot trace: t=%.2f tap %s at %.0f %.0f\n", rt::Time::unscaledTime(), what, centre.x, centre.y);
    rt::Input::QueuePress(centre);
    // The release waits in the queue for the next frame, so press and release do not fall into the
    // same one.
    m_events.emplace_back(kUp, centre);
    m_settle = m_settings.settleFrames;
    // A tap is progress, so the stuck timer starts afresh even if the same situation comes back.
    m_situation.clear();
    return true;
}

void ScreenBot::Drag(const glm::vec2& from, const glm::vec2& to) {
    constexpr int kSteps = 8;
    rt::Input::QueuePress(from);
    // The way is split into equal moves, one a frame: a drag of 160 px goes in steps of 20. With
    // the two still moves and the release, the queue takes 11 frames to empty.
    for (int i = 1; i <= kSteps; ++i) m_events.emplace_back(kMove, glm::mix(from, to, static_cast<float>(i) / kSteps));
    // Held still before the release, so the list does not glide on.
    m_events.emplace_back(kMove, to);
    m_events.emplace_back(kMove, to);
    m_events.emplace_back(kUp, to);
    m_settle = m_settings.settleFrames;
}

// True means a drag is under way and the caller should wait. False covers both a button already in
// place and one that cannot be scrolled, so callers go on to Tap, which tells the two apart.
bool ScreenBot::ScrollTo(rt::ui::Button* button) {
    if (!button || !button->isActiveAndEnabled()) return false;
    rt::ui::ScrollRect* scroll = button->gameObject()->GetComponentInParent<rt::ui::ScrollRect>();
    if (!scroll) return false;
    // A list without a viewport of its own is measured by the rectangle of the scroll object.
    rt::RectTransform* viewport = scroll->viewport() ? scroll->viewport() : scroll->gameObject()->rectTransform();
    rt::ui::Canvas::UpdateAllPlacements();
    const std::optional<rt::Rect> view = ScreenRect(viewport);
    const std::optional<glm::vec2> centre = ButtonCentre(button);
    if (!view || !centre) return false;
    // The middle 70 percent of the view, so a tile cut off at the edge is still brought in: over a
    // view from 0 to 1000 px this runs from 150 to 850.
    const rt::Rect inner{view->x + view->width * 0.15f, view->y + view->height * 0.15f, view->width * 0.7f, view->height * 0.7f};
    if (inner.Contains(*centre) && Tappable(button)) return false;
    // The list follows the finger, so the drag is the way the button still has to go to the middle
    // of the view.
    glm::vec2 delta = view->center() - *centre;
    if (!scroll->horizontal()) delta.x = 0.0f;
    if (!scroll->vertical()) delta.y = 0.0f;
    // One drag covers at most 0.4 of the view, and the rest is left to later calls. In a view 1000
    // px wide, a tile 900 px from the middle is 500 px away after one drag and 100 px after two,
    // which is inside the inner area.
    const glm::vec2 limit = view->size() * 0.4f;
    delta = glm::clamp(delta, -limit, limit);
    // Nothing worth dragging is left, for example when the button is off along an axis the list
    // does not scroll on.
    if (glm::length(delta) < 1.0f) return false;
    // The drag is laid evenly around the middle of the view. With the limit above, both ends stay
    // within a fifth of the view's size from the centre, so the finger does not leave the list.
    const glm::vec2 from = view->center() - delta * 0.5f;
    if (Trace()) std::fprintf(stderr, "bot trace: t=%.2f scroll by %.0f %.0f\n", rt::Time::unscaledTime(), delta.x, delta.y);
    Drag(from, from + delta);
    return true;
}

// ----- The screens -----

void ScreenBot::OnMainUI(M::MUIItem* item) {
    auto* main = static_cast<View::MainUI*>(item);
    // A run that ended by leaving the level is reported here, before anything new is started.
    if (m_run) Report(*m_run);
    if (m_stopped) return;
    m_leaving = false;
    const int levels = static_cast<int>(TabulaControl::ModelDataList().size());
    // The shop comes before play, but once m_shopDone is set it is passed over until Report clears
    // it, unless OnGameUI left a level just to go there. With nothing to buy or equip, the
    // branches below start a level.
    if ((m_toStore || !m_shopDone) && !WantedWeapon().empty()) {
        if (Tap(main->m_store.Get(), "MainUI.m_store")) {
            m_shopDone = true;
            m_toStore = false;
            return;
        }
    } else if (UserControl::MyData().level < levels) {
        // Levels not yet cleared are started from here; after the last one the bot goes on with
        // replays from the model selection.
        if (Tap(main->m_tapToStart.Get(), "MainUI.m_tapToStart")) return;
    } else if (Tap(main->m_modelSelect.Get(), "MainUI.m_modelSelect")) {
        return;
    }
    Situation("MainUI");
}

void ScreenBot::OnGameUI(M::MUIItem* item) {
    auto* hud = static_cast<View::GameUI*>(item);
    GameManager* gm = GameManager::instance();
    // The rig and the model have to be there as well as the status, because BeginPlay needs both.
    const bool playing = gm->Status() == GameStatus::PLAYING && PlayerControl::GetPlyare() && ModelControl::GetModel();
    if (playing && !m_playing && m_run && !m_run->result.empty()) Report(*m_run); // paid: the next level is up
    if (m_stopped) return;
    // Asked before BeginRun, so a level left for the shop has no run and adds no line to the
    // report.
    if (playing && !m_leaving && !m_playing && !m_shopDone && !WantedWeapon().empty()) {
        // The store is on the main screen: a player with coins for a better weapon goes there
        // through the pause screen before the level's first shot.
        m_leaving = m_toStore = true;
    }
    if (playing && !m_leaving) {
        if (!m_playing) BeginRun();
        // BeginRun may have reported an earlier run and stopped the bot on it, in which case no
        // play has begun.
        if (m_stopped) return;
        if (m_bot->PlaySeconds() > m_settings.maxLevelSeconds) {
            // Nothing left it can bring down: leave the level as a player would.
            EndPlay();
            // EndPlay has already stored shots, seconds and integrity. Setting the result here
            // also keeps a later popup from replacing it, since OnPopup fills in an empty result
            // and no other.
            m_run->result = "gave-up";
            m_leaving = true;
            return;
        }
        m_bot->PlayFrame();
        m_situation.clear(); // play has its own limit
        return;
    }
    // Reached when the level has left PLAYING or is being left: the finger must be up before the
    // pause button or a popup is tapped.
    if (m_playing) EndPlay();
    // Tapped on later frames until the pause popup appears; from there OnPopup picks the way to
    // the main screen.
    if (m_leaving && gm->Status() == GameStatus::PLAYING) {
        if (!Tap(hud->m_pause.Get(), "GameUI.m_pause")) Situation("GameUI (pause button)");
        return;
    }
    Situation(std::string("GameUI (") + (gm->Status() == GameStatus::GAMEOVER ? "game over" : "level end") + ")");
}

void ScreenBot::BeginRun() {
    // A finished run not yet reported gets its line now, before m_run is overwritten. One whose
    // result is still empty is replaced without a line.
    if (m_run && !m_run->result.empty()) Report(*m_run);
    if (m_stopped) return;
    const Player* player = PlayerControl::GetPlyare();
    const Quarr::Model::Weapon* weapon = player ? player->Weapon() : nullptr;
    const int level = ModelControl::CurrentModelLevel();
    const auto& models = TabulaControl::ModelDataList();
    Run run;
    // The report counts levels from 1, while the index into the model table counts from 0: index 4
    // is printed as level 5.
    run.level = level + 1;
    // An index outside the table is reported as "?" and not used to read it.
    run.model = level >= 0 && level < static_cast<int>(models.size()) ? models[static_cast<size_t>(level)]->id : "?";
    run.weapon = weapon && weapon->Data() ? weapon->Data()->id : "-";
    // The mark is taken over and cleared at once, so it stays with the one run that follows the
    // watched video.
    run.afterRetry = m_retryWatched;
    m_retryWatched = false;
    m_run = run;
    m_bot->BeginPlay();
    m_playing = true;
}

void ScreenBot::EndPlay() {
    m_bot->EndPlay();
    m_playing = false;
    if (!m_run) return;
    // The figures are copied now because the next BeginPlay starts the inner bot's counts again.
    // The result is left alone here; it comes from OnPopup or from the time limit.
    m_run->shots = m_bot->RoundsFired();
    m_run->seconds = m_bot->PlaySeconds();
    const DemolitionModel* model = ModelControl::GetModel();
    m_run->integrity = model ? model->HP() : 0.0f;
}

// ----- The popups -----

bool ScreenBot::OnPopup(M::MUIItem* popup) {
    // The choice to watch is drawn once for each new popup and kept while it is on top. Drawn anew
    // each frame, even a small chance would sooner or later come up true.
    if (m_decided.Get() != popup) {
        m_decided = rt::Ref<M::MUIItem>(popup);
        m_watch = Chance();
        m_watchTapped = false;
    }
    if (auto* result = dynamic_cast<View::GameResultUI*>(popup)) {
        // The run is marked but not yet reported. Its line is printed once the next level or
        // another screen is up, so that the coins in it include what this popup paid out.
        if (m_run && m_run->result.empty()) m_run->result = "cleared";
        if (Tap(result->m_continueBtn.Get(), "GameResultUI.m_continueBtn")) return true;
        // m_watchTapped limits the offer to one tap per popup; if the popup is still there after
        // the video, the refusal below ends it.
        if (m_watch && !m_watchTapped && Tap(result->m_adsCoinBtn.Get(), "GameResultUI.m_adsCoinBtn")) {
            m_watchTapped = true;
            return true;
        }
        // Declined, or the video did not pay: the no-thanks button comes after 2 s.
        if (Tap(result->m_notyBtn.Get(), "GameResultUI.m_notyBtn")) return true;
        Situation("GameResultUI");
        return true;
    }
    if (auto* retry = dynamic_cast<View::GameRetryUI*>(popup)) {
        if (m_run && m_run->result.empty()) m_run->result = "lost";
        if (m_watch && !m_watchTapped && Tap(retry->m_nextLevelBtn.Get(), "GameRetryUI.m_nextLevelBtn")) {
            m_watchTapped = true;
            // Remembered for BeginRun, which marks the next run as one that follows a retry.
            m_retryWatched = true;
            return true;
        }
        if (Tap(retry->m_nothnaksBtn.Get(), "GameRetryUI.m_nothnaksBtn")) {
            m_retryWatched = false; // the video did not pay: the level starts again
            return true;
        }
        Situation("GameRetryUI");
        return true;
    }
    if (auto* trial = dynamic_cast<View::WeaponTryUI*>(popup)) {
        // The finished run is reported before a trial weapon can change what the next run is
        // played with.
        if (m_run && !m_run->result.empty()) Report(*m_run);
        if (m_watch && !m_watchTapped && Tap(trial->m_tryBtn.Get(), "WeaponTryUI.m_tryBtn")) {
            m_watchTapped = true;
            return true;
        }
        if (Tap(trial->m_nothanksBtn.Get(), "WeaponTryUI.m_nothanksBtn")) return true;
        Situation("WeaponTryUI");
        return true;
    }
    if (auto* pause = dynamic_cast<View::PauseUI*>(popup)) {
        // The same popup serves two ends: on the way out of a level it leads to the main screen,
        // otherwise a pause the bot did not want is simply resumed.
        if (Tap(m_leaving ? pause->m_main.Get() : pause->m_resume.Get(), m_leaving ? "PauseUI.m_main" : "PauseUI.m_resume")) return true;
        Situation("PauseUI");
        return true;
    }
    if (dynamic_cast<View::StoreUI*>(popup)) {
        OnStore(popup);
        return true;
    }
    if (dynamic_cast<View::ModelSelectUI*>(popup)) {
        OnModelSelect(popup);
        return true;
    }
    // An unknown popup is not tapped, and the screen below it is not played either; unless it goes
    // away, the stuck limit ends the run.
    Situation(std::string(popup->ClassName()));
    return true;
}

// Price serves as the rank of a weapon. The result is the dearest one above the equipped weapon
// that is owned or can be paid for, or an empty string. Equipped at 100 with 500 coins and others
// at 300, 500 and 800, it is the one at 500; the one at 800 counts only if already owned.
std::string ScreenBot::WantedWeapon() const {
    const Quarr::Control::UserData& user = UserControl::MyData();
    const int32_t equipped = PriceOf(user.equipWeapon);
    std::string best;
    int32_t bestPrice = equipped;
    for (const auto& record : TabulaControl::WeaponDataList()) {
        // A video-only weapon counts once a video unlocked it (its price is its rank then).
        if ((record->onlyReward && !UserControl::ConfirmWeapon(record->id)) || record->price <= bestPrice) continue;
        if (!UserControl::ConfirmWeapon(record->id) && record->price > user.coin) continue;
        best = record->id;
        bestPrice = record->price;
    }
    return best;
}

std::string ScreenBot::VideoWeapon() {
    for (const auto& record : TabulaControl::WeaponDataList()) {
        // The first locked one in table order, whatever its price; an empty string when none is
        // left.
        if (record->onlyReward && !UserControl::ConfirmWeapon(record->id)) return record->id;
    }
    return {};
}

View::StoreUIWeaponItem* ScreenBot::StoreTile(M::MUIItem* store, const std::string& id) {
    // Empty entries and tiles without data are passed over. Should no tile match, the null result
    // makes ScrollTo and Tap fail, and OnStore ends up waiting in Situation.
    for (const auto& t : static_cast<View::StoreUI*>(store)->Tiles()) {
        if (t && t->WeaponData() && t->WeaponData()->id == id) return t.Get();
    }
    return nullptr;
}

// Each call takes one step and reads the store and the user's data afresh, so a visit runs over
// several calls: video offer, purchase, selection, equipping, closing. No step relies on the
// previous tap having worked.
void ScreenBot::OnStore(M::MUIItem* item) {
    auto* store = static_cast<View::StoreUI*>(item);
    // The store's offer of a video-only weapon: a tap on its tile plays the video, which unlocks
    // it once watched to the end. Answered once a visit, by the choice drawn for this popup.
    const std::string video = VideoWeapon();
    if (m_watch && !m_watchTapped && !video.empty()) {
        View::StoreUIWeaponItem* tile = StoreTile(store, video);
        rt::ui::Button* tileButton = tile ? tile->m_clickBtn.Get() : nullptr;
        // A scroll uses up this call; the tile is tapped in a later one, when it has come to rest
        // inside the view.
        if (ScrollTo(tileButton)) return;
        if (Tap(tileButton, "StoreUIWeaponItem (video)")) {
            std::cout << "bot: watches a video for " << video << std::endl;
            // This branch is then skipped for the rest of the visit, so the purchases below get
            // their turn even if the video unlocked nothing.
            m_watchTapped = true;
            return;
        }
        return Situation("StoreUI (video tile " + video + ")");
    }
    const std::string wanted = WantedWeapon();
    // Also how a visit ends after equipping: once the new weapon counts as equipped its price is
    // the one to beat, and with nothing better in reach the store is closed.
    if (wanted.empty()) {
        if (!Tap(store->m_close.Get(), "StoreUI.m_close")) Situation("StoreUI (close)");
        return;
    }
    View::StoreUIWeaponItem* tile = StoreTile(store, wanted);
    rt::ui::Button* tileButton = tile ? tile->m_clickBtn.Get() : nullptr;
    // An owned weapon still has to be the selected one before the equip button is used, since that
    // button takes no id from here.
    if (!UserControl::ConfirmWeapon(wanted) || store->SelectID() != wanted) {
        // Buy it (a tap on a tile for sale), then select it (a tap on the owned tile).
        const bool buying = !UserControl::ConfirmWeapon(wanted);
        if (ScrollTo(tileButton)) return;
        const int32_t coins = UserControl::MyData().coin;
        if (Tap(tileButton, buying ? "StoreUIWeaponItem (buy)" : "StoreUIWeaponItem (select)")) {
            // Printed when the tap is sent, with the coins as they were before the purchase.
            if (buying) std::cout << "bot: buys " << wanted << " for " << PriceOf(wanted) << " coins (of " << coins << ")" << std::endl;
            return;
        }
        return Situation("StoreUI (tile " + wanted + ")");
    }
    if (Tap(store->m_equipBtn.Get(), "StoreUI.m_equipBtn")) {
        std::cout << "bot: equips " << wanted << std::endl;
        return;
    }
    Situation("StoreUI (equip " + wanted + ")");
}

void ScreenBot::OnModelSelect(M::MUIItem* item) {
    auto* select = static_cast<View::ModelSelectUI*>(item);
    const auto& tiles = select->Tiles();
    // Has to come before the remainder below, which cannot be taken with zero tiles.
    if (tiles.empty()) return Situation("ModelSelectUI (no tiles)");
    // Replays go through the tiles in turn and start over after the last: with 5 tiles, replay
    // number 7, counted from 0, takes tile 2.
    const int target = m_replays % static_cast<int>(tiles.size());
    if (select->SelectIndex() != target) {
        View::ModelSelectUIItem* tile = tiles[static_cast<size_t>(target)].Get();
        rt::ui::Button* button = tile ? tile->m_button.Get() : nullptr;
        // Both cases end the call, and the start button waits until the store of the selection
        // shows the target as chosen.
        if (ScrollTo(button) || Tap(button, "ModelSelectUIItem")) return;
        return Situation("ModelSelectUI (tile)");
    }
    if (Tap(select->m_start.Get(), "ModelSelectUI.m_start")) {
        // Counted when the start is tapped, so a call that only scrolled or selected keeps the
        // same target.
        ++m_replays;
        return;
    }
    Situation("ModelSelectUI (start)");
}

// ----- Reports -----

void ScreenBot::Report(Run run) {
    // The run is passed by value because callers hand in *m_run, which this line destroys; a
    // reference would be left dangling. With m_run empty, the same run cannot be reported twice.
    m_run.reset();
    m_shopDone = false; // the next level start may go shopping
    char line[320];
    std::snprintf(line, sizeof line, "bot: level=%d model=%s weapon=%s shots=%d seconds=%.2f result=%s integrity=%.1f coins=%d", run.level,
                  run.model.c_str(), run.weapon.c_str(), run.shots, run.seconds, run.result.c_str(), run.integrity,
                  UserControl::MyData().coin);
    std::cout << line << (run.afterRetry ? " after=retry" : "") << std::endl;
    if (run.result == "cleared") {
        ++m_cleared;
        m_attempts = 0;
        m_attemptLevel = -1;
    }
    // Comes after m_cleared has been raised, which the memory lines use, and before any Stop, so
    // the last level gets its memory line too.
    ReportMemory(run);
    if (run.result == "cleared") {
        if (m_cleared >= m_settings.levels) {
            char done[128];
            std::snprintf(done, sizeof done, "cleared %d levels in %.1f s of game time", m_cleared, rt::Time::unscaledTime());
            Stop(0, done);
        }
        return;
    }
    // Counts runs in a row on one level without a clear, whether lost or given up. Two such runs
    // on level 7 give 1 and 2; a failed run on another level starts again at 1, and a clear sets
    // it to 0.
    m_attempts = run.level == m_attemptLevel ? m_attempts + 1 : 1;
    m_attemptLevel = run.level;
    if (m_attempts >= m_settings.maxAttempts) {
        Stop(1, "gives up on level " + std::to_string(run.level) + " after " + std::to_string(m_attempts) + " runs without a clear");
    }
}

void ScreenBot::ReportMemory(const Run& run) {
    if (m_settings.memoryEvery <= 0) return;
    const std::optional<rt::MemoryUsage> memory = rt::ReadMemoryUsage();
    if (!memory || !m_peaks) return;
    // The reading goes to m_peaks first, since the level's peak printed below comes from it.
    m_peaks->EndLevel(*memory);
    // The level's peak covers its play, its result and the start of the next level.
    std::cout << "bot: memory of level=" << run.level << " model=" << run.model << " weapon=" << run.weapon
              << " run=" << run.result << ": peak=" << m_peaks->levelPeakKb() << " kB VmRSS=" << memory->residentKb << " kB";
    if (const std::optional<rt::HeapUsage> heap = rt::ReadHeapUsage()) {
        std::cout << " heap peak=" << heap->peakInUseKb << " kB heap=" << heap->inUseKb << " kB allocator=" << heap->allocatorKb << " kB";
        // The next level's heap peak starts here, after this level's has been printed.
        rt::RestartHeapPeak();
    }
    std::cout << std::endl;
    // With memoryEvery at 10 this prints after 10, 20 and 30 clears. The test for a clear is
    // needed because a failed run leaves m_cleared as it was, and the same summary would appear
    // again. The early return above rules out a division by zero.
    if (run.result == "cleared" && m_cleared % m_settings.memoryEvery == 0) {
        std::cout << "bot: memory after " << m_cleared << " levels: VmHWM=" << m_peaks->runPeakKb() << " kB VmRSS=" << memory->residentKb
                  << " kB window peak=";
        if (m_peaks->restartable()) {
            std::cout << m_peaks->windowPeakKb() << " kB";
        } else {
            std::cout << "unknown (the peak cannot be restarted here)";
        }
        if (const std::optional<rt::HeapUsage> heap = rt::ReadHeapUsage()) {
            std::cout << " heap=" << heap->inUseKb << " kB allocator=" << heap->allocatorKb << " kB";
        }
        std::cout << std::endl;
        // The window closes after its peak is printed, so the next one covers just the levels that
        // follow.
        m_peaks->EndWindow();
    }
    // Done last, once this level's figures have been read, so the next level's peak does not
    // include them.
    if (m_peaks->restartable()) rt::RestartPeakResident();
}

} // namespace app
