/*
 * Adds up scaled frame time from the moment of activation and hands the object to the pool once
 * the sum exceeds the limit.
 */
#include "M/Pool/MObjectPoolItemAutoRelease.h"

#include "M/Pool/MObjectPool.h"
#include "rt/core/Time.h"
#include "rt/core/TypeRegistry.h"

RT_REGISTER_COMPONENT(MObjectPoolItemAutoRelease, "MObjectPoolItemAutoRelease");

void MObjectPoolItemAutoRelease::OnEnable() { time = 0.0f; }

void MObjectPoolItemAutoRelease::Update() {
    time += rt::Time::deltaTime();
    if (time > destroyTime) {
        time = 0.0f;
        MObjectPool::Recycle(gameObject());
    }
}
