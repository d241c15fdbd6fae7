#pragma once
// The controller of a level run: the one start of a level, the run it owns (LevelRun: level,
// mode, flags, status, rig and model), the scene anchor, and every transition of a run.
//
// A scene singleton placed in the game scene, with its slow-motion feedback player
// (m_timemodifilter) set there. Apart from InitializeAsync and TimeSlowAction, which return
// awaitable tasks, every operation is fire-and-forget: it runs at once up to its first wait and
// goes on in later frames; a failure ends it at the failing step and is logged.
//
//   status          NONE --InitializeAsync--> READY --Start--> PLAYING (or READY with the
//                   weapon-trial offer) --GamePause--> READY --GameResume--> PLAYING;
//                   PLAYING --GameComplte--> GAMECOMPLETED --NextGameStart / GameExit--> ...;
//                   PLAYING --GameOver--> GAMEOVER --GameRetryStart--> PLAYING, --GameExit--> READY
//   IsRetry         this level run has been retried once (GameRetryStart); cleared by a start
//   OneTimeMode     the level was chosen on the model-select screen: it ends at the main screen
//   Start           every level begins here: the main screen, model select, the next level, the
//                   sandbox and the autoplayer's cycle. A LevelStart naming no level, a weapon the
//                   database lacks, or a screen mode while no main screen is up is refused before
//                   anything changes.
//   trysignal       (user data) set by a game over the model did not overtake, cleared by a
//                   completion; while set every start through the screens offers the weapon
//                   trial first
//
// The end of a level goes through the in-game screen on top of the stack (GameHud). A game over
// waits for the slow motion; a completion arriving meanwhile wins (no retry popup). Its own slow
// motion then overlaps the first one, and IsSlowing is cleared by whichever ends first.

#include "M/Core/MSingletonWithMono.h"
#include "game/Control/TabulaControl.h"
#include "game/Manager/GameStatus.h"
#include "game/Manager/LevelRun.h"
#include "game/Manager/LevelStart.h"
#include "kits/task/Task.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <memory>
#include <optional>
#include <string>

class VisualGroup;

namespace kits::feedback {
class FeedbackPlayer;
}
namespace M {
class MUIItem;
}

namespace Quarr::Manager {

class GameHud;

class GameManager : public M::MSingletonWithMono<GameManager> {
public:
    static constexpr const char* Tag_DemolitionModel = "DemolitionModel";
    static constexpr const char* Tag_UnDemolitionModel = "UnDemolitionModel";
    static inline float ModelHpPercentMin = 15.0f;

    void Awake() override;
    void OnDestroy() override;
    // Losing focus during play pauses the level (the pause popup stays when focus returns).
    void OnApplicationFocus(bool hasFocus) override;
    void Reflect(rt::FieldVisitor& v) override;

    GameStatus Status() const { return m_run.Status(); }
    VisualGroup* GetVisualGroup() const;
    bool IsRetry() const { return m_run.IsRetry(); }
    bool OneTimeMode() const { return m_run.OneTimeMode(); }
    // The run of this game scene. Its status moves only through the operations below.
    LevelRun& Run() { return m_run; }
    const LevelRun& Run() const { return m_run; }
    // The run of the game scene's controller, or null while no controller lives (never creates one).
    static LevelRun* CurrentRun();

    // Creates the scene anchor from "Prefabs/VisualGroup" at the origin and sets READY. A
    // template that cannot be loaded fails the task.
    kits::task::Task<> InitializeAsync();

    // Starts a level: a rig or model still placed goes first, then the rig (armed with
    // start.weapon when given), the model; in a screen mode the weapon-trial offer when due, else
    // the in-game screen, and PLAYING. False (one error naming the fault; nothing changed) when
    // the start is refused; see Refusal.
    bool Start(const LevelStart& start);
    // Why `start` would be refused: a level the model table has no row for, a weapon the database
    // lacks, a screen mode with no main screen up; nullopt when it would be accepted.
    std::optional<std::string> Refusal(const LevelStart& start) const;
    // From the weapon-trial offer: the in-game screen, the offered weapon for this run (none: the
    // saved weapon), PLAYING.
    void GameWeaponTryStart(std::shared_ptr<Control::TabulaControl::WeaponRecord> data);
    // READY and the pause popup; GameResume sets PLAYING again. When the pause popup cannot be
    // shown the status stays as it was (nothing could resume the level).
    void GamePause();
    void GameResume();
    // Releases rig and model and returns the screen stack to the main screen; READY.
    void GameExit();
    // The model ended: the level is won. The in-game screen's final sequence shows the result.
    void GameComplte();
    // The last bullet was fired without ending the model: the level is lost after the slow motion.
    void GameOver();
    // From the retry popup (reserve already refilled): a new in-game screen, PLAYING, IsRetry.
    void GameRetryStart();
    // From the result popup: the next level, or the main screen after the last one.
    void NextGameStart();

    // The slow motion of a level's end: a vibration when haptics are on, the feedback player,
    // and a wait of the first feedback's duration in scaled game time. Fails (after restoring
    // the time scale) when the player has no feedback.
    kits::task::Task<> TimeSlowAction();

    // True while TimeSlowAction waits for the slow motion to end.
    bool IsSlowing = false;

    // How often each end of a level was started (for tests and tools).
    int CompletedCount() const { return m_completedCount; }
    int GameOverCount() const { return m_gameOverCount; }

    kits::feedback::FeedbackPlayer* TimeModifier() const;

private:
    // The component's own start hook (no level) stays the engine's to call; Start(LevelStart) is the
    // game's.
    using rt::Behaviour::Start;
    kits::task::Task<> StartTask(LevelStart start);
    kits::task::Task<> GameWeaponTryStartTask(std::shared_ptr<Control::TabulaControl::WeaponRecord> data);
    kits::task::Task<> GamePauseTask();
    kits::task::Task<> GameResumeTask();
    kits::task::Task<> GameExitTask();
    // Releases the rig and the model (the status is the caller's to set).
    kits::task::Task<> ReleaseLevel();
    kits::task::Task<> GameComplteTask();
    kits::task::Task<> GameOverTask();
    kits::task::Task<> GameRetryStartTask();
    kits::task::Task<> NextGameStartTask();

    // The in-game screen on top of the screen stack, or null (logged) when there is none.
    static M::MUIItem* TopHud(const char* operation);

    LevelRun m_run;
    rt::Ref<VisualGroup> m_visualGroup;
    rt::Ref<kits::feedback::FeedbackPlayer> m_timemodifilter;
    int m_completedCount = 0;
    int m_gameOverCount = 0;
};

} // namespace Quarr::Manager
