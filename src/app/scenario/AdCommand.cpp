/*
 * Lets a scenario decide how advertisements end, by handing an outcome and an optional count to
 * the local ad provider. The command fails when no local provider is installed or when it is not
 * scripted.
 */
#include "app/scenario/AdCommand.h"

#include "app/scenario/Scenario.h"
#include "app/scenario/ScenarioRunner.h"
#include "kits/ads/Ads.h"
#include "kits/ads/LocalAdProvider.h"

#include <optional>
#include <stdexcept>

namespace app {

void RegisterAdCommand() {
    ScenarioRunner::RegisterCommand("ad", [](ScenarioRunner& runner, const ScenarioLine& line) {
        kits::ads::LocalAdProvider* local = kits::ads::Ads::Local();
        if (!local || !local->IsScripted()) return runner.Fail(line, "the installed ad provider takes no scripted outcomes");
        const std::string& word = line.args[0];
        // A word other than "closed" or "unavailable" falls through to Watched, so a new outcome
        // needs its own branch here.
        const kits::ads::ScriptedOutcome outcome = word == "closed"        ? kits::ads::ScriptedOutcome::Closed
                                                   : word == "unavailable" ? kits::ads::ScriptedOutcome::Unavailable
                                                                           : kits::ads::ScriptedOutcome::Watched;
        // Stays empty without a second argument, which stands for no limit.
        std::optional<int> count;
        if (line.args.size() == 2) {
            count = static_cast<int>(ScenarioCount(line.args[1])); // checked to fit when parsed
        }
        local->ScriptOutcomes(outcome, count);
        return StepResult::Continue();
    });
}

} // namespace app
