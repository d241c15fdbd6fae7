// Vibration and opening addresses, headless: what is counted and recorded, what the state line
// shows, and which addresses are refused.
#include "RuntimeFixture.h"

#include "rt/app/StateReport.h"
#include "rt/device/Browser.h"
#include "rt/device/Vibration.h"

#include <nlohmann/json.hpp>

namespace {

using testing_rt::RuntimeTest;

// Build is read before the first vibration too, so the key must already be there with 0.
TEST_F(RuntimeTest, VibrationsAreCountedInTheStateLineAndStartAgainWithTheRun) {
    EXPECT_EQ(rt::StateReport::Build()["vibrations"], 0);
    rt::Vibration::Vibrate();
    rt::Vibration::Vibrate();
    EXPECT_EQ(rt::Vibration::Count(), 2);
    EXPECT_EQ(rt::StateReport::Build()["vibrations"], 2);
    EXPECT_STREQ(rt::Vibration::LastOutput(), "none") << "headless, nothing is felt";
    rt::App::Shutdown();
    EXPECT_EQ(rt::Vibration::Count(), 0);
}

TEST_F(RuntimeTest, OnlyHttpAndHttpsAddressesAreOpenedAndRecordedInOrder) {
    const struct {
        const char* address;
        bool opened;
    } cases[] = {
        {"https://example.com/store/wreckoning", true},
        {"HTTP://example.com", true},
        {"", false},
        {"market://details?id=wreckoning", false},
        {"javascript:alert(1)", false},
        {"file:///etc/passwd", false},
        {"https://", false},
        {"https:///path", false},
        {"https://exa mple.com", false},
        {"https://example.com/\n--flag", false},
        {"example.com", false},
    };
    std::vector<std::string> expected;
    for (const auto& c : cases) {
        // A new capture per address limits the count to that one call.
        rt::LogCapture log;
        EXPECT_EQ(rt::Browser::OpenURL(c.address), c.opened) << c.address;
        EXPECT_EQ(log.Count(rt::LogLevel::Warning, "[Browser] refused"), c.opened ? 0 : 1) << c.address;
        // The address is expected exactly as passed, so the upper-case HTTP must be recorded
        // unchanged.
        if (c.opened) expected.emplace_back(c.address);
    }
    EXPECT_EQ(rt::Browser::opened(), expected);
    EXPECT_EQ(rt::StateReport::Build()["opened"], nlohmann::ordered_json(expected));
    rt::App::Shutdown();
    EXPECT_TRUE(rt::Browser::opened().empty());
    // The key stays after Shutdown with an empty array; a null there would not compare equal.
    EXPECT_EQ(rt::StateReport::Build()["opened"], nlohmann::ordered_json::array());
}

} // namespace
