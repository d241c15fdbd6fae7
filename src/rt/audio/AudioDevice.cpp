/*
 * Hands out voice ids from one process-wide atomic counter starting at 1.
 */
#include "rt/audio/AudioDevice.h"

#include <atomic>

namespace rt {

VoiceId NextVoiceId() {
    static std::atomic<VoiceId> next{1};
    return next.fetch_add(1, std::memory_order_relaxed);
}

} // namespace rt
