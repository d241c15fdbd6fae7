#pragma once
// A feedback player: a list of feedbacks (components, usually on the player's object or its
// children, set in the scene or template) played together.
//
//   player->Play();               every feedback starts (again from its beginning)
//   player->IsPlaying();          while any of them runs
//   player->Stop();               every feedback ends at once and undoes its change
//   player->FirstDuration();      the first feedback's length, the player's nominal length
//
// Entries whose feedbacks were destroyed are skipped. Main thread only.

#include "kits/feedback/Feedback.h"
#include "rt/core/Object.h"
#include "rt/core/Reflect.h"

#include <optional>
#include <vector>

namespace kits::feedback {

class FeedbackPlayer : public rt::Behaviour {
public:
    void Play();
    void Stop();
    bool IsPlaying() const;

    // The listed feedbacks, in order (destroyed ones read as empty).
    const std::vector<rt::Ref<Feedback>>& Feedbacks() const { return m_feedbacks; }
    void AddFeedback(Feedback* feedback) { m_feedbacks.emplace_back(feedback); }
    // The first listed feedback's duration in seconds; nullopt when the list is empty or its
    // first entry is gone.
    std::optional<float> FirstDuration() const;

    void Reflect(rt::FieldVisitor& v) override { v("feedbacks", m_feedbacks); }

private:
    std::vector<rt::Ref<Feedback>> m_feedbacks;
};

} // namespace kits::feedback
