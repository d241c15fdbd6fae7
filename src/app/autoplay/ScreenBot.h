#pragma once
// The autoplayer through the screens (`--bot N` without --sandbox): plays the real game from the
// save it finds, as a player would, with nothing but pointer events — button taps, and the
// sandbox autoplayer's drags and holds (Bot, driven) while a level is PLAYING:
//   main screen   the store when a weapon dearer than the equipped one is for sale and affordable
//                 (buy it, select it, equip it, close; before that, when the popup's drawn choice
//                 says so, watch the video that unlocks a video-only weapon, which it then equips
//                 when it is the dearer one), else start the saved level; once every
//                 level is cleared, model select, replaying the models in turn as one-off levels
//   weapon trial, result and retry popups   watch the offered video or decline, by a choice drawn
//                 from its own generator (seeded with --seed: same seed, same run)
//   a window's advertisement overlays   closed when the countdown allows (a video once watched)
// It prints one line per level run:
//   bot: level=L model=ID weapon=ID shots=S seconds=T result=cleared|lost|gave-up integrity=H coins=C [after=retry]
// (L the 1-based level shown, T seconds of game time of play, H the integrity left, C the coin
// balance once the result was paid; after=retry marks the play that goes on after the retry
// popup's video gave one more magazine: the same level run as the lost line before it), a line for each purchase, after each level run the peak
// resident memory during it (from the previous run's report to its own, so the screens between
// and the next level's start count too) and every memoryEvery cleared levels the run's peak, the
// resident memory now and the peak during the window of levels since the last such line:
//   bot: memory of level=L model=ID weapon=ID run=cleared|lost|gave-up: peak=123000 kB VmRSS=120000 kB
//   bot: memory after 10 levels: VmHWM=123456 kB VmRSS=120000 kB window peak=123000 kB
// (in the AddressSanitizer build both lines go on with the live heap the game asked for and what
// the sanitizer's allocator holds: "heap peak=… kB heap=… kB allocator=… kB", the window's line
// without the peak)
// (where the peak cannot be restarted, the level's peak is the run's so far and the window's is
// "unknown").
// Every wait has a limit: a screen or popup it waits for (maxWaitSeconds, unscaled), a level in
// play (maxLevelSeconds of game time; then it leaves through the pause screen, "gave-up"), runs
// of one level that end without a clear (maxAttempts). The run ends with exit status 0 once
// `levels` levels were cleared, 1 when a limit was hit.

#include "app/autoplay/Bot.h"
#include "rt/app/ProcessMemory.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"

#include <glm/glm.hpp>

#include <cstdint>
#include <deque>
#include <optional>
#include <string>

namespace rt::ui {
class Button;
}
namespace M {
class MUIItem;
}
namespace Quarr::View {
class StoreUIWeaponItem;
}

namespace app {

struct ScreenBotSettings {
    int levels = 1;                  // levels to clear (one-off replays count), then the run ends
    uint64_t seed = 1;               // of its own choices
    float watchChance = 0.5f;        // of watching an offered video, per popup
    float maxWaitSeconds = 30.0f;    // unscaled, in one situation without anything to do
    float maxLevelSeconds = 300.0f;  // game time of play before it gives a level up
    int maxAttempts = 6;             // runs of one level in a row without a clear
    int memoryEvery = 10;            // cleared levels between memory lines; 0: none
    int settleFrames = 6;            // frames after a tap before it looks again
    bool quitWhenDone = true;        // end the run when it stops (else stop playing and wait)
    BotSettings play;                // the aiming and firing (driven)
};

// --bot N without --sandbox: places the autoplayer through the screens, seeded with the run's
// seed, playing with `play` (its quitWhenDone decides the run's end too).
void PlaceScreenBot(int levels, uint64_t seed, const BotSettings& play);

class ScreenBot final : public rt::Behaviour {
public:
    // Places the autoplayer and its driven Bot in the run (kept across scene loads).
    static ScreenBot* Place(const ScreenBotSettings& settings);

    void Update() override;

private:
    // A level run as it is reported.
    struct Run {
        int level = 0;
        std::string model, weapon;
        int shots = 0;
        double seconds = 0.0;
        float integrity = 0.0f;
        std::string result;
        bool afterRetry = false; // goes on with the retry popup's extra magazine
    };

    // What it does in this frame; `what` names the situation for the wait limit.
    void Act();
    void Situation(const std::string& what);
    void Stop(int status, const std::string& why);

    // Taps `button` when it is shown, interactable and the top hit at its centre: true when the
    // tap was started (press now, release next frame). `what` names it in the trace.
    bool Tap(rt::ui::Button* button, const char* what);
    // Whether `button` can be tapped now.
    static bool Tappable(rt::ui::Button* button);
    // A drag on a scroll view from `from` to `to` (screen px) over a few frames.
    void Drag(const glm::vec2& from, const glm::vec2& to);
    bool Chance();

    void OnMainUI(M::MUIItem* main);
    void OnGameUI(M::MUIItem* hud);
    bool OnPopup(M::MUIItem* popup);
    void OnStore(M::MUIItem* store);
    void OnModelSelect(M::MUIItem* select);
    // The weapon the store should sell it: dearer than the equipped one, affordable, for coins
    // (or already owned).
    std::string WantedWeapon() const;
    // The first video-only weapon not owned yet, or empty.
    static std::string VideoWeapon();
    // The store's tile of weapon `id`, or null.
    static Quarr::View::StoreUIWeaponItem* StoreTile(M::MUIItem* store, const std::string& id);
    // Scrolls `item`'s scroll view so `button` comes into view; false when it is in view.
    bool ScrollTo(rt::ui::Button* button);

    void BeginRun();
    void EndPlay();
    void Report(Run run);
    // The level's peak memory, and every memoryEvery cleared levels the window's and the run's.
    void ReportMemory(const Run& run);

    ScreenBotSettings m_settings;
    rt::Ref<Bot> m_bot;
    uint64_t m_random = 0;

    std::deque<std::pair<int, glm::vec2>> m_events; // queued pointer events (0 down, 1 move, 2 up), one a frame
    int m_settle = 0;

    std::string m_situation;
    double m_situationSince = 0.0; // unscaled s

    bool m_playing = false;
    std::optional<Run> m_run;         // the run being played or waiting for its result
    bool m_resultPaid = false;
    int m_cleared = 0;
    int m_attempts = 0;               // runs of the current level without a clear
    int m_attemptLevel = -1;
    int m_replays = 0;                // one-off levels started from model select
    bool m_leaving = false;           // leaving the level through the pause screen (given up, or for the store)
    rt::Ref<M::MUIItem> m_decided;    // the popup whose offer it answered
    bool m_watch = false;
    bool m_watchTapped = false;
    bool m_retryWatched = false;      // the retry popup's video was asked for: the next play goes on with its magazine
    bool m_shopDone = false;          // the store was visited since the last level
    bool m_toStore = false;           // left the level for the store
    bool m_stopped = false;
    std::optional<rt::PeakWindows> m_peaks; // with memoryEvery > 0
};

} // namespace app
