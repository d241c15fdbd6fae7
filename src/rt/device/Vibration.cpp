#include "rt/device/Vibration.h"

#include "rt/app/StateReport.h"
#include "rt/core/Log.h"

namespace rt {
namespace {

int g_count = 0;

const bool s_registered = [] {
    StateReport::Register("vibrations", [] { return nlohmann::ordered_json(g_count); });
    return true;
}();

} // namespace

void Vibration::Vibrate() {
    ++g_count;
    Log::Debug("[Vibration] buzz " + std::to_string(g_count));
}

int Vibration::Count() { return g_count; }

void Vibration::ResetForTests() { g_count = 0; }

} // namespace rt
