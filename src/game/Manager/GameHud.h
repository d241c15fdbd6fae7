#pragma once
// What the game controller asks of the in-game screen (GameUI) at the end of a level. The
// in-game screen implements it; the controller finds it on top of the screen stack.

namespace Quarr::Manager {

class GameHud {
public:
    virtual ~GameHud() = default;
    // The level is won: fade the controls out, wait for GameManager::TimeSlowAction to end, then
    // release and close the screen and show the result popup.
    virtual void FinalAction() = 0;
    // Fades the controls in (and unlocks them when the fade ends) or out (locked at once).
    virtual void OnInteractionGorup(bool isActive) = 0;
    // The level is lost (the controller has locked the controls and waited for the slow motion):
    // release and close the screen and show the retry popup.
    virtual void GameOverAction() = 0;
};

} // namespace Quarr::Manager
