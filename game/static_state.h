// Static state: the fields that the rules call static are static data members of the class that
// owns them, so they keep their values across a scene reload. ResetStaticState() puts every one
// back to its process-start value; tests and the `relaunch` automation command call it to stand
// for a new process. Every new static field is added to it in the same commit.
#pragma once

namespace game {

void ResetStaticState();

}  // namespace game
