// The loading overlay: made once above the popups, its delay, and hides that cancel shows.
#include "UIFixture.h"

#include "M/UI/MDim.h"
#include "M/UI/MLoading.h"
#include "rt/core/GameObject.h"

#include <gtest/gtest.h>

namespace {

using M::MLoading;
using M::MUIManager;

// Shows and hides the loading overlay through the UI manager and reads its state after stretches
// of game time. showLoading() takes a delay in seconds and whether to dim, and the overlay is made
// by the first such call, so each test shows it before reading anything. Waits are chosen to fall
// clearly before or after the delay or the 0.2 s a hide takes.
class MLoadingTest : public testing_ui::UITest {
protected:
    MLoading* Loading() { return MUIManager::loading(); }
    bool Active() { return Loading()->gameObject()->activeSelf(); }
    // Reads 33 at the normal size and 0 once a SCALE hide has finished.
    float ContainerScale() { return Loading()->container()->transform()->localScale().x; }
};

TEST_F(MLoadingTest, TheFirstShowMakesTheOverlayAboveThePopupsWithItsIndicator) {
    UI()->ShowPopup(Panel("Below"), true, true);
    UI()->showLoading(0.1f, true);
    MLoading* loading = Loading();
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(loading->gameObject()->name(), "MLoading");
    EXPECT_EQ(loading->transform()->parent(), MUIManager::popupCanvasTrans());
    ASSERT_NE(loading->loadingGO(), nullptr);
    EXPECT_EQ(loading->loadingGO()->transform()->parent(), loading->container()->transform());
    EXPECT_EQ(loading->hideAnimationType(), MLoading::LoadingAnimationType::SCALE);
    EXPECT_EQ(loading->showAnimationType(), MLoading::LoadingAnimationType::NONE);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(ContainerScale(), 33.0f) << "visible at once: the container starts at its normal scale";

    // A popup opened while the overlay exists is drawn beneath it.
    UI()->ShowPopup(Panel("Above"), true, true);
    // Later siblings are drawn on top, so the overlay must stay last even after a new popup joins
    // the canvas.
    EXPECT_EQ(loading->transform()->GetSiblingIndex(), MUIManager::popupCanvasTrans()->childCount() - 1);

    UI()->showLoading();
    EXPECT_EQ(MUIManager::loading(), loading) << "one overlay";
    Seconds(0.7f);
    EXPECT_FLOAT_EQ(loading->dim()->alpha(), 1.0f);
    EXPECT_EQ(loading->dim()->textureColor(), glm::u8vec4(0, 0, 0, 153));
}

TEST_F(MLoadingTest, AHideDuringTheDelayCancelsTheShowAndFadesOutFromWhereTheDimWas) {
    UI()->showLoading(1.0f, true);
    Seconds(0.5f);
    EXPECT_FLOAT_EQ(Loading()->dim()->alpha(), 0.0f) << "the dim waits for the delay too";
    UI()->hideLoading();
    EXPECT_FALSE(Loading()->IsShowing());
    Seconds(0.1f);
    EXPECT_TRUE(Active());
    // The two waits add up to 0.22 s, just past the 0.2 s mark that the first one stops short of.
    Seconds(0.12f);
    EXPECT_FALSE(Active()) << "inactive 0.2 s after the hide";
    EXPECT_FLOAT_EQ(Loading()->dim()->alpha(), 0.0f);
    EXPECT_FALSE(Loading()->dim()->gameObject()->activeSelf());
    // This runs past the moment when the original one-second delay would have ended.
    Seconds(1.0f);
    EXPECT_FALSE(Active()) << "the cancelled show never comes back";
}

TEST_F(MLoadingTest, AfterAScaleHideTheIndicatorReturnsOnlyWhenTheDelayHasPassed) {
    UI()->showLoading(0.0f, false);
    UI()->hideLoading();
    Seconds(0.1f);
    EXPECT_GT(ContainerScale(), 0.0f);
    EXPECT_LT(ContainerScale(), 33.0f) << "a SCALE hide shrinks the indicator";
    Seconds(0.15f);
    EXPECT_FALSE(Active());
    EXPECT_FLOAT_EQ(ContainerScale(), 0.0f);

    UI()->showLoading(0.5f, false);
    EXPECT_TRUE(Active());
    // Still inside the 0.5 s delay: the overlay is active but its indicator stays at zero. The
    // next wait brings the total to 0.6 s.
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(ContainerScale(), 0.0f);
    Seconds(0.3f);
    EXPECT_FLOAT_EQ(ContainerScale(), 33.0f);
    EXPECT_FALSE(Loading()->dim()->gameObject()->activeSelf()) << "shown without its dim";
}

TEST_F(MLoadingTest, AShowDuringTheFadeOutCancelsTheHide) {
    UI()->showLoading(0.0f, true);
    Seconds(0.6f);
    UI()->hideLoading();
    // Halfway through the 0.2 s hide, so the new show meets a fade in progress.
    Seconds(0.1f);
    UI()->showLoading(0.0f, true);
    EXPECT_FALSE(Loading()->IsHiding());
    // Long enough for the old hide to have switched the overlay off, had it still been running.
    Seconds(0.6f);
    EXPECT_TRUE(Active());
    EXPECT_FLOAT_EQ(Loading()->dim()->alpha(), 1.0f);
}

TEST_F(MLoadingTest, WaitsUseGameTimeSoAStoppedClockHoldsThem) {
    UI()->showLoading(0.0f, false);
    rt::Time::SetTimeScale(0.0f);
    UI()->hideLoading();
    Seconds(1.0f);
    EXPECT_TRUE(Active());
    // With the clock running again, 0.3 s is enough for the held hide to complete.
    rt::Time::SetTimeScale(1.0f);
    Seconds(0.3f);
    EXPECT_FALSE(Active());
}

} // namespace
