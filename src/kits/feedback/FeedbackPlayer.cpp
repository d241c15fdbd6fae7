/*
 * Passes Play and Stop on to each listed feedback and reports playing while at least one still
 * runs. It keeps no playing state of its own.
 */
#include "kits/feedback/FeedbackPlayer.h"

#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(kits::feedback::FeedbackPlayer, "kits.feedback.FeedbackPlayer");

namespace kits::feedback {

void FeedbackPlayer::Play() {
    // Copy: a feedback may change the list's objects while it starts.
    const std::vector<rt::Ref<Feedback>> feedbacks = m_feedbacks;
    for (const rt::Ref<Feedback>& f : feedbacks) {
        // Each reference is resolved only when its turn comes, so a feedback destroyed by an
        // earlier one's Play is skipped.
        if (Feedback* live = f.Get()) live->Play();
    }
}

void FeedbackPlayer::Stop() {
    const std::vector<rt::Ref<Feedback>> feedbacks = m_feedbacks;
    for (const rt::Ref<Feedback>& f : feedbacks) {
        if (Feedback* live = f.Get()) live->Stop();
    }
}

bool FeedbackPlayer::IsPlaying() const {
    for (const rt::Ref<Feedback>& f : m_feedbacks) {
        if (const Feedback* live = f.Get(); live && live->IsPlaying()) return true;
    }
    return false;
}

std::optional<float> FeedbackPlayer::FirstDuration() const {
    if (m_feedbacks.empty() || !m_feedbacks.front()) return std::nullopt;
    return m_feedbacks.front()->duration;
}

} // namespace kits::feedback
