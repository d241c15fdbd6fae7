#pragma once
// The autoplayer (`--bot N` with `--sandbox LEVEL`): plays N levels from LEVEL on through the real
// input path — a finger pressed, dragged and held through rt::Input, as a player would — and
// prints one line per level:
//   bot: level=L model=ID weapon=ID shots=S rounds=R seconds=T result=cleared|lost|stuck integrity=H
// (L the 0-based level, S the rounds fired of the R the weapon started with, T seconds of game
// time from the start of play, H the model's integrity left in percent).
//
// Each frame while PLAYING it keeps a target: the best piece of SupportAnalysis's ranking that the
// camera can see (a candidate hidden behind other pieces gives way to the piece in front; one
// hidden by falling debris is kept, and the rig, which does not fire at loose pieces, holds fire
// until the debris has passed). It turns the view toward it by dragging, keeps the finger down so
// the rig fires whenever the view rests on the model, lets the rig reload (and puts the finger
// back in the middle while it does), and picks a new target once the old one broke loose, took
// more shots than it should have, could have been fired at for maxBlockedSeconds without a shot
// (something else in the way), or had none for maxSecondsWithoutShot; a target given up on is
// left alone for skipSeconds. A level ends when its status leaves PLAYING (a game over
// waits up to LateCompletion seconds for pieces still breaking), or after MaxLevelSeconds of game
// time. Aim points vary a little within each piece, drawn from rt::Random: same seed, same run.
// The run ends after the last level with exit status 0 when every level was cleared, else 1
// (unless quitWhenDone is off: a scenario can watch the bot play, take screenshots and quit).
//
// The human style (BotSettings::human, `--bot-style human`) plays as a newcomer does instead, and
// knows nothing of the piece graph: after a reaction delay it picks a point it sees on the model
// (random screen points whose view ray meets a model piece), drags the view there with a few
// pixels of aim noise, holds still until the rig fires, keeps holding for a few shots, then lifts
// the finger and picks another point. It moves on sooner when the view stays off the model while
// the rig could fire (the piece fell away) or no shot comes for maxSecondsWithoutShot; seeing no
// model at all, it turns toward the model's middle. With the magazine empty and no reload
// running it presses the reload key. Its draws come from rt::Random: same seed, same run.
// With WRECKONING_BOT_TRACE set in the environment it prints each new target to stderr, and with
// WRECKONING_BOT_TRACE=frames also every frame's aim, finger and gun.

#include "kits/fracture/SupportAnalysis.h"
#include "rt/core/Component.h"
#include "rt/core/Object.h"
#include "rt/core/Transform.h"

#include <glm/glm.hpp>

#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace Quarr::Manager {
class GameManager;
}
class Player;

namespace app {

struct BotSettings {
    int firstLevel = 0;
    int levels = 1;
    std::string weapon;             // weapon id to play with; empty: the equipped one
    float maxLevelSeconds = 300.0f; // s of game time
    float lateCompletion = 2.0f;    // s after a game over in which the model may still end
    float maxPixelsPerFrame = 45.0f;
    float aimJitter = 0.08f;        // m, around the piece's centre
    float screenMargin = 40.0f;     // px kept from the screen's edges
    bool quitWhenDone = true;       // end the run after the last level (else stop playing and wait)
    float maxSecondsWithoutShot = 4.0f; // on one target (a reload takes less), then another one
    // The view rests on the target and the rig could fire (hold complete, gun ready and loaded)
    // but does not, this long: something other than the model is in the way; another target.
    float maxBlockedSeconds = 0.4f;
    float skipSeconds = 1.0f;        // a target given up is left alone this long
    float onTargetPixels = 0.75f;    // of drag still to go at which the view counts as on the target
    // While the rig reloads (it cannot fire anyway) a finger farther than this share of the way
    // from the middle to the screen's edge is lifted and put down in the middle again, so that
    // the hold before firing runs during the reload, not after a drag runs out of screen.
    float recentreShare = 0.3f;
    float wakePixels = 8.0f;         // a move that makes a press a drag (beyond the gesture's threshold)
    // Driven by the autoplayer through the screens (ScreenBot): no level cycle of its own; it
    // aims and fires only in the frames its driver calls PlayFrame.
    bool driven = false;

    // The human style and its tuning.
    bool human = false;
    float reactionMin = 0.2f, reactionMax = 0.5f; // s from lifting the finger to the next point
    float aimNoisePixels = 3.0f;     // px of screen, the most the aim misses the point it picked by
    int shotsPerPointMin = 2, shotsPerPointMax = 4; // shots it holds for on one point
    float humanPixelsPerFrame = 30.0f; // a thumb's drag speed
    int samplePoints = 48;           // screen points it tries for one that shows the model
    float playAreaTop = 0.12f, playAreaBottom = 0.85f; // of the screen's height, where it looks
};

class Bot final : public rt::Behaviour {
public:
    // Places the autoplayer in the run (kept across scene loads).
    static Bot* Place(const BotSettings& settings);

    void Update() override;

    // One frame's choice of target; exposed for the benchmark. False when there is nothing to aim at.
    bool Decide();

    // For a driver (BotSettings::driven): BeginPlay once the level is PLAYING with its rig and
    // model (and again after a retry), PlayFrame each frame while it stays PLAYING, EndPlay when
    // it leaves PLAYING (the finger goes up).
    void BeginPlay();
    void PlayFrame();
    void EndPlay() { ReleaseFinger(); }
    // Rounds fired since BeginPlay, and seconds of game time since then.
    int RoundsFired() const;
    double PlaySeconds() const;

private:
    enum class Phase { WaitingForPlay, Playing, EndingLost, Done };

    void BeginLevel();
    void EndLevel(const char* result);
    void Aim();
    // Drags the finger so the view turns toward `angles` (yaw, pitch in degrees) by at most
    // `maxPixels` this frame, lifting and pressing again in the middle when the drag would leave
    // the screen. True when the view is on it.
    bool DragToward(Player& player, glm::vec2 angles, float maxPixels);
    // Yaw and pitch (degrees) that put `world` under the crosshair.
    static glm::vec2 AnglesTo(const Player& player, const glm::vec3& world);
    // The human style's frame (BotHuman.cpp).
    void HumanFrame();
    // A world point on a standing model piece under one of samplePoints random screen points of
    // the play area (the first that meets one), or none when the model is not in sight.
    std::optional<glm::vec3> SeenModelPoint(const Player& player) const;
    // Lifts the finger and rests for a reaction delay before the next point (`now` scaled s).
    void HumanMoveOn(double now);
    void PressAt(const glm::vec2& p);
    void ReleaseFinger();
    // Starts `level` through the game's level start; waits for it to reach PLAYING.
    void NextLevel(int level);

    BotSettings m_settings;
    Phase m_phase = Phase::WaitingForPlay;
    int m_level = 0;
    int m_played = 0;
    bool m_allCleared = true;
    double m_waitStart = -1.0;  // unscaled s
    rt::Ref<Quarr::Manager::GameManager> m_gameManager; // the game scene's, once that scene has loaded
    double m_levelStart = 0.0;  // scaled s
    double m_lostAt = 0.0;      // unscaled s
    int m_rounds = 0;

    kits::fracture::SupportAnalysis m_targeting;
    uint32_t m_analysedBonds = 0xFFFFFFFFu;
    uint32_t m_analysedPieces = 0xFFFFFFFFu;
    std::optional<uint32_t> m_target;
    glm::vec3 m_aimOffset{0.0f};
    std::optional<glm::vec3> m_lastTargetRest;
    int m_shotsAtTarget = 0;
    double m_lastShotAt = 0.0; // scaled s
    int m_lastRoundsLeft = -1;
    std::vector<uint8_t> m_skipped; // by piece: given up on (too many shots, or out of reach)
    struct SkipEnd {
        uint32_t piece;
        double at; // scaled s
    };
    std::deque<SkipEnd> m_skipEnds; // in the order they end
    double m_blockedSeconds = 0.0;  // scaled s on target without the shot the rig could fire
    bool m_onTarget = false;        // the last Aim left the view on the target

    // The human style's state.
    struct HumanHand {
        enum class Step { Resting, Aiming, Holding } step = Step::Resting;
        double nextAt = 0.0;        // scaled s; the end of the reaction delay while resting
        glm::vec3 point{0.0f};      // world, the point it picked
        glm::vec2 miss{0.0f};       // degrees of yaw and pitch the aim misses the point by
        bool looking = false;       // no model in sight: turning toward the model's middle
        int shots = 0, wanted = 0;  // on this point
        double lastShotAt = 0.0;    // scaled s
        double blocked = 0.0;       // scaled s the rig could fire with the view off the model
        bool reloadPressed = false; // the reload key went down for this empty magazine
    } m_human;

    bool m_pressed = false;
    glm::vec2 m_pointer{0.0f};
    bool m_pressNext = false;
};

} // namespace app
