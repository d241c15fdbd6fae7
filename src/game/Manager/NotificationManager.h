#pragma once
// Schedules the reminder series when the app goes to the background and cancels it when the
// app comes back. At most one series is pending; its delays count from the last time the player
// left the game.

#include "M/Core/MSingletonWithMono.h"

namespace Quarr::Manager {

class NotificationManager : public M::MSingletonWithMono<NotificationManager> {
public:
    void Start() override;
    void OnApplicationFocus(bool hasFocus) override;

    static constexpr const char* Title = "Wreckoning!!";
    static constexpr const char* LargeIcon = "icon_0";
    static constexpr const char* CustomData = "from notification";

private:
    static void InitialiseService();
    static void ScheduleSeries();
};

} // namespace Quarr::Manager
