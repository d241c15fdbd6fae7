#pragma once
// A fresh runtime for every test: empty scenes, reset clock, no routines or hooks left over.
#include "rt/core/App.h"
#include "rt/core/Log.h"
#include "rt/core/Scene.h"
#include "rt/core/Time.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace testing_rt {

class RuntimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        rt::App::Shutdown();
        rt::Time::Reset();
    }
    void TearDown() override {
        for (rt::HookId id : m_hooks) rt::App::RemoveHook(id);
        rt::App::Shutdown();
        rt::Time::Reset();
    }
    // Runs `count` frames of the fixed headless step.
    void Frames(int count, float dt = 1.0f / 60.0f) {
        for (int i = 0; i < count; ++i) rt::App::Step(dt);
    }
    void Hook(rt::FrameKey key, std::function<void()> call) { m_hooks.push_back(rt::App::AddHook(key, std::move(call))); }

private:
    std::vector<rt::HookId> m_hooks;
};

// Appends what happened, in order, for assertions on call order.
struct Recorder {
    std::vector<std::string> events;
    void Add(std::string e) { events.push_back(std::move(e)); }
    void Clear() { events.clear(); }
};

} // namespace testing_rt
