#include "game/Manager/GameManager.h"

#include "M/UI/MUIItem.h"
#include "M/UI/MUIManager.h"
#include "game/Control/ModelControl.h"
#include "game/Control/PlayerControl.h"
#include "game/Control/TabulaControl.h"
#include "game/Control/UserControl.h"
#include "game/Game/VisualGroup.h"
#include "game/Manager/GameHud.h"
#include "game/Manager/UIManager.h"
#include "kits/feedback/FeedbackPlayer.h"
#include "kits/task/Awaiters.h"
#include "kits/task/LoadAsync.h"
#include "rt/app/StateReport.h"
#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/Template.h"
#include "rt/core/TypeRegistry.h"
#include "rt/device/Vibration.h"

#include <nlohmann/json.hpp>

#include <stdexcept>

RT_REGISTER_COMPONENT(Quarr::Manager::GameManager, "Quarr.Manager.GameManager");

namespace Quarr::Manager {
namespace {

using UITYPE = UIManager::UITYPE;

UIManager* Screens() { return UIManager::instance(); }

// The game scene's controller, set when it wakes; reads as empty once it is destroyed.
rt::Ref<GameManager>& LiveController() {
    static auto* live = new rt::Ref<GameManager>();
    return *live;
}

// The player's record; a level flow without one (a tool or test that skipped start-up) fails the
// operation at this step instead of reading nothing.
Control::UserData& User() {
    if (!Control::UserControl::IsLoaded()) throw std::runtime_error("[GameManager] the player's record is not loaded");
    return Control::UserControl::MyData();
}

} // namespace

const char* GameStatusName(GameStatus status) {
    switch (status) {
    case GameStatus::NONE: return "NONE";
    case GameStatus::READY: return "READY";
    case GameStatus::PAUSE: return "PAUSE";
    case GameStatus::GAMECOMPLETED: return "GAMECOMPLETED";
    case GameStatus::GAMEOVER: return "GAMEOVER";
    case GameStatus::PLAYING: return "PLAYING";
    }
    // Reached only by a value outside the enumerators, such as a cast integer.
    return "?";
}

void GameManager::Awake() {
    LiveController() = this;
    rt::StateReport::Register("status", [] {
        GameManager* gm = GameManager::instance();
        return nlohmann::ordered_json(GameStatusName(gm->Status()));
    });
    rt::StateReport::Register("run", [] {
        const LevelRun* run = CurrentRun();
        if (!run) return nlohmann::ordered_json(nullptr);
        return nlohmann::ordered_json{{"mode", LevelModeName(run->Mode())}, {"level", run->Level()}, {"retry", run->IsRetry()},
                                      {"oneTime", run->OneTimeMode()}, {"modelEnded", run->ModelEnded()}};
    });
}

void GameManager::OnDestroy() {
    rt::StateReport::Unregister("status");
    rt::StateReport::Unregister("run");
}

void GameManager::OnApplicationFocus(bool hasFocus) {
    // A phone game goes to the background paused; coming back leaves the pause popup up.
    if (!hasFocus && Status() == GameStatus::PLAYING) GamePause();
}

void GameManager::Reflect(rt::FieldVisitor& v) { v("m_timemodifilter", m_timemodifilter); }

VisualGroup* GameManager::GetVisualGroup() const { return m_visualGroup.Get(); }

LevelRun* GameManager::CurrentRun() {
    GameManager* gm = LiveController().Get();
    return gm && !gm->IsDestroyRequested() ? &gm->m_run : nullptr;
}

kits::feedback::FeedbackPlayer* GameManager::TimeModifier() const { return m_timemodifilter.Get(); }

M::MUIItem* GameManager::TopHud(const char* operation) {
    M::MUIItem* top = Screens()->Top();
    // A cross-cast from the screen type to the GameHud interface; it also yields null when the
    // stack has no top. The result is returned as MUIItem so that a caller can keep it in a Ref
    // across a wait.
    if (!dynamic_cast<GameHud*>(top)) {
        rt::Log::Debug(std::string("[GameManager] no in-game screen on top of the screen stack for ") + operation);
        return nullptr;
    }
    return top;
}

kits::task::Task<> GameManager::InitializeAsync() {
    kits::task::Task<std::shared_ptr<rt::Prefab>> loading = kits::task::LoadResourceAsync<rt::Prefab>("Prefabs/VisualGroup");
    std::shared_ptr<rt::Prefab> prefab = co_await loading;
    if (!prefab || !prefab->root()) throw std::runtime_error("no template at Prefabs/VisualGroup");
    rt::GameObject* anchor = rt::Instantiate(*prefab);
    anchor->transform()->SetPosition({0, 0, 0});
    anchor->transform()->SetLocalScale({1, 1, 1});
    anchor->transform()->SetRotation(glm::quat(1, 0, 0, 0));
    m_visualGroup = anchor->GetComponent<VisualGroup>();
    if (!m_visualGroup) throw std::runtime_error("Prefabs/VisualGroup has no VisualGroup component");
    m_run.SetStatus(GameStatus::READY);
    co_await kits::task::NextFrame();
}

// --- starts -----------------------------------------------------------------------------------

std::optional<std::string> GameManager::Refusal(const LevelStart& start) const {
    const int levels = static_cast<int>(Control::TabulaControl::ModelDataList().size());
    if (start.level < 0 || start.level >= levels) {
        return "level " + std::to_string(start.level) + " does not exist: the game has " + std::to_string(levels) +
               (levels == 1 ? " level" : " levels") + (levels == 0 ? "" : " (0 to " + std::to_string(levels - 1) + ")");
    }
    if (!start.weapon.empty() && !Control::TabulaControl::GetWeaponData(start.weapon)) {
        return "the weapon '" + start.weapon + "' is not in the weapon table";
    }
    if (NeedsScreens(start.mode) && Screens()->UIStack().empty()) {
        return std::string("the mode ") + LevelModeName(start.mode) + " plays through the screens, and no main screen is up";
    }
    return std::nullopt;
}

bool GameManager::Start(const LevelStart& start) {
    if (const std::optional<std::string> refusal = Refusal(start)) {
        rt::Log::Error("[GameManager] the level start is refused: " + *refusal);
        return false;
    }
    StartTask(start).Forget();
    return true;
}

kits::task::Task<> GameManager::StartTask(LevelStart start) {
    const rt::Ref<GameManager> self(this); // the manager may go with its scene at any wait
    m_run.Begin(start);
    // The level's collision hulls compute on a thread while the earlier level goes and the rig comes.
    if (m_visualGroup && m_visualGroup->ModelPivot) Control::ModelControl::PrepareShapes(start.level, m_visualGroup->ModelPivot->lossyScale());
    // A resource that fails now (the rig's template, the level's model, the HUD) fails this start
    // only: what was set up is put back, the player is told why, and the main screen works again.
    std::string failure;
    try {
        // What an earlier level left (the next level, the autoplayer's cycle) goes first. Through
        // the screens the old model is gone from the scene a frame before the new rig is placed;
        // the autoplayer's cycle has ModelControl::Init replace it after the rig (its measured
        // timings were taken so).
        if (Control::PlayerControl::GetPlyare()) {
            kits::task::Task<> rig = Control::PlayerControl::Release();
            co_await rig;
        }
        if (start.mode != LevelMode::Autoplay && Control::ModelControl::GetModel()) {
            kits::task::Task<> model = Control::ModelControl::Release();
            co_await model;
            co_await kits::task::NextFrame();
        }
        kits::task::Task<> player = Control::PlayerControl::Init();
        co_await player;
        if (!start.weapon.empty()) Control::PlayerControl::TryEquipWeapon(Control::TabulaControl::GetWeaponData(start.weapon));
        kits::task::Task<> model = Control::ModelControl::Init(start.level);
        co_await model;
    } catch (const kits::task::TaskCancelled&) {
        throw;
    } catch (const std::exception& e) {
        failure = e.what();
    }
    GameManager* gm = self.Get();
    if (!gm) co_return;
    if (failure.empty() && !NeedsScreens(start.mode)) {
        gm->m_run.SetStatus(GameStatus::PLAYING);
        co_return;
    }
    if (failure.empty()) {
        if (User().trysignal) {
            // Play begins when the offer calls GameWeaponTryStart.
            if (Screens()->ShowUI(UITYPE::WeaponTryUI, UIManager::Current::Hide)) co_return;
            // Without the offer nothing would start play: the level starts with the player's weapon.
            rt::Log::Warning("[GameManager] the weapon-trial offer cannot be shown; the level starts without it");
        }
        if (Screens()->ShowUI(UITYPE::GameUI, UIManager::Current::Hide)) {
            gm->m_run.SetStatus(GameStatus::PLAYING);
            gm->m_run.SetRetry(false);
            co_return;
        }
        failure = "the game screen " + UIManager::TemplatePath(UITYPE::GameUI) + " cannot be shown";
    }
    rt::Log::Error("[GameManager] level " + std::to_string(start.level) + " cannot start: " + failure);
    if (!NeedsScreens(start.mode)) {
        // Without screens nothing could be played or chosen instead: the run ends with status 1.
        kits::task::Task<> released = gm->ReleaseLevel();
        co_await released;
        if (GameManager* left = self.Get()) left->m_run.SetStatus(GameStatus::READY);
        rt::App::RequestQuit(1);
        co_return;
    }
    kits::task::Task<> released = gm->GameExitTask();
    co_await released;
    // The main screen never left: Init readies its buttons for another try.
    if (M::MUIItem* top = Screens()->Top(); top && top->ClassName() == UIManager::ClassName(UITYPE::MainUI)) top->Init();
    M::MUIManager::instance()->ShowAlert("The level cannot start", failure);
}

void GameManager::GameWeaponTryStart(std::shared_ptr<Control::TabulaControl::WeaponRecord> data) {
    GameWeaponTryStartTask(std::move(data)).Forget();
}

kits::task::Task<> GameManager::GameWeaponTryStartTask(std::shared_ptr<Control::TabulaControl::WeaponRecord> data) {
    Screens()->ShowUI(UITYPE::GameUI, UIManager::Current::Hide);
    if (data) Control::PlayerControl::TryEquipWeapon(data);
    m_run.SetRetry(false);
    m_run.SetStatus(GameStatus::PLAYING);
    co_await kits::task::Frames(5);
}

void GameManager::GameRetryStart() { GameRetryStartTask().Forget(); }

kits::task::Task<> GameManager::GameRetryStartTask() {
    Screens()->ShowUI(UITYPE::GameUI, UIManager::Current::Hide);
    m_run.SetStatus(GameStatus::PLAYING);
    m_run.SetRetry(true);
    co_await kits::task::NextFrame();
}

void GameManager::NextGameStart() { NextGameStartTask().Forget(); }

kits::task::Task<> GameManager::NextGameStartTask() {
    if (User().level >= static_cast<int>(Control::TabulaControl::ModelDataList().size())) {
        GameExit();
        co_return;
    }
    Start({.level = User().level, .mode = LevelMode::Screens});
    co_await kits::task::NextFrame();
}

// --- pause and exit ---------------------------------------------------------------------------

void GameManager::GamePause() { GamePauseTask().Forget(); }

kits::task::Task<> GameManager::GamePauseTask() {
    const GameStatus before = Status();
    m_run.SetStatus(GameStatus::READY);
    if (!Screens()->ShowUI(UITYPE::PauseUI, UIManager::Current::Hide)) {
        // Without its screen nothing could resume the level: it plays on.
        m_run.SetStatus(before);
        rt::Log::Warning("[GameManager] the pause screen cannot be shown; the level goes on");
    }
    co_await kits::task::NextFrame();
}

void GameManager::GameResume() { GameResumeTask().Forget(); }

kits::task::Task<> GameManager::GameResumeTask() {
    m_run.SetStatus(GameStatus::PLAYING);
    co_await kits::task::NextFrame();
}

void GameManager::GameExit() { GameExitTask().Forget(); }

kits::task::Task<> GameManager::ReleaseLevel() {
    kits::task::Task<> player = Control::PlayerControl::Release();
    co_await player;
    kits::task::Task<> model = Control::ModelControl::Release();
    co_await model;
}

kits::task::Task<> GameManager::GameExitTask() {
    const rt::Ref<GameManager> self(this);
    kits::task::Task<> released = ReleaseLevel();
    co_await released;
    Screens()->GoToMainUI();
    if (GameManager* gm = self.Get()) gm->m_run.SetStatus(GameStatus::READY);
}

// --- the two ends of a level ------------------------------------------------------------------

void GameManager::GameComplte() {
    ++m_completedCount;
    rt::Log::Debug("[GameManager] GameComplte");
    GameComplteTask().Forget();
}

kits::task::Task<> GameManager::GameComplteTask() {
    m_run.SetStatus(GameStatus::GAMECOMPLETED);
    if (M::MUIItem* hud = TopHud("GameComplte")) dynamic_cast<GameHud*>(hud)->FinalAction();
    User();
    Control::UserControl::SetTrySignal(false);
    co_await kits::task::NextFrame();
}

void GameManager::GameOver() {
    ++m_gameOverCount;
    rt::Log::Debug("[GameManager] GameOver");
    GameOverTask().Forget();
}

kits::task::Task<> GameManager::GameOverTask() {
    m_run.SetStatus(GameStatus::GAMEOVER);
    const rt::Ref<M::MUIItem> hud(TopHud("GameOver"));
    if (hud) dynamic_cast<GameHud*>(hud.Get())->OnInteractionGorup(false);
    const rt::Ref<GameManager> self(this);
    kits::task::Task<> slow = TimeSlowAction();
    co_await slow;
    if (!self) co_return;
    // The model ended during the slow motion: the level is won and its own sequence shows the result.
    if (Status() == GameStatus::GAMECOMPLETED) co_return;
    if (hud) dynamic_cast<GameHud*>(hud.Get())->GameOverAction();
    User();
    Control::UserControl::Commit([] {
        Control::UserControl::SetTrySignal(true);
        Control::UserControl::SetFirstFailedStage(true);
    });
    if (VisualGroup* group = m_visualGroup.Get(); group && group->PlayerPivot) {
        group->PlayerPivot->SetLocalRotation(glm::quat(1, 0, 0, 0));
    }
    co_await kits::task::NextFrame();
}

kits::task::Task<> GameManager::TimeSlowAction() {
    IsSlowing = true;
    // Tests IsLoaded itself instead of calling User, so a missing record skips the vibration and
    // does not fail the slow motion.
    if (Control::UserControl::IsLoaded() && Control::UserControl::MyData().haptic) rt::Vibration::Vibrate();
    kits::feedback::FeedbackPlayer* player = m_timemodifilter.Get();
    if (player) player->Play();
    // Empty both when no player is set and when the player has no feedback; the messages below
    // tell the two apart.
    const std::optional<float> duration = player ? player->FirstDuration() : std::nullopt;
    if (!duration) {
        // Nothing may stay slowed by a player whose list is broken.
        if (player) player->Stop();
        // Cleared before the throw, since the line after the delay that normally clears it is
        // never reached.
        IsSlowing = false;
        throw std::runtime_error(player ? "[GameManager] TimeSlowAction: the slow-motion feedback player has no feedback"
                                        : "[GameManager] TimeSlowAction: no slow-motion feedback player is set");
    }
    // Cuts the wait to whole milliseconds, rounding down: a float 0.35 s is slightly below 0.35
    // and becomes 349 ms.
    const double ms = static_cast<double>(static_cast<long long>(static_cast<double>(*duration) * 1000.0));
    const rt::Ref<GameManager> self(this);
    co_await kits::task::Delay(ms);
    // The delay may outlast the manager, so the flag is written only through the reference.
    if (GameManager* gm = self.Get()) gm->IsSlowing = false;
    co_await kits::task::NextFrame();
}

} // namespace Quarr::Manager
