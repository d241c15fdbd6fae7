#pragma once
// The reactive-streams kit in one include: streams and operators (Observable.h), hand-fed streams
// (Subject.h), frame-driven sources (FrameSources.h), streams over other objects' events
// (FromEvent.h), subscriptions and bags (Disposable.h, CompositeDisposable.h).

#include "kits/rx/CompositeDisposable.h"
#include "kits/rx/Disposable.h"
#include "kits/rx/FrameSources.h"
#include "kits/rx/FromEvent.h"
#include "kits/rx/Observable.h"
#include "kits/rx/Subject.h"
