// The user's request to stop (Ctrl-C, a termination signal, a Cancel button): raised once from
// any thread, even a signal-waiting one, and seen by every transfer under way at its next
// progress check, so a wait on a silent laboratory ends within about a second.
#pragma once

#include <atomic>

namespace tv::remote {

/// The process's flag; HTTP clients watch it unless their settings name another.
std::atomic<bool>& processInterrupt();

} // namespace tv::remote
