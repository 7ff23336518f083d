#pragma once

// The busy window's tick, callable from the core without widgets: long loops
// keep its animation moving.

#include <functional>

namespace vrmx::busy {

// Long loops of the core call tick() now and then, so that the busy window
// keeps its animation moving; without a busy window on screen it does nothing.
void tick();

// The busy window installs its ticker while it is shown (nullptr: none).
void setTicker(std::function<void()> ticker);

} // namespace vrmx::busy
