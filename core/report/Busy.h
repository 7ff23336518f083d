#pragma once

// The busy window's tick, callable from the core without widgets: long loops
// keep its animation moving, and so, where a busy window asks it, do the
// engine's long statements.

#include <functional>

namespace vrmx::busy {

// Long loops of the core call tick() now and then, so that the busy window
// keeps its animation moving; without a busy window on screen it does nothing.
void tick();

// The busy window installs its ticker while it is shown (nullptr: none).
void setTicker(std::function<void()> ticker);

// While one lives, the engine's statements tick too, every few thousand of
// its steps, on the program's thread (the engine's progress handler, given
// to every connection opened once the first one has lived): work made of a
// few long calls into the engine, a compaction, a repair, keeps the busy
// window moving. A tick lets the program's windows paint and their timers
// run in the middle of a statement, when the engine may not be called on
// that connection: only work during which no window reads the database
// may have one.
class EngineTicks {
public:
    EngineTicks();
    ~EngineTicks();
    EngineTicks(const EngineTicks&) = delete;
    EngineTicks& operator=(const EngineTicks&) = delete;
};

} // namespace vrmx::busy
