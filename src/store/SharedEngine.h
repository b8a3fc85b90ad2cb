// Several programs on one store. The embedded engine opens a store file for its process alone in
// its default (Super) mode; in Classic mode each process keeps its own page cache and the engine's
// lock table, shared between processes, lets a list or a render run while a download writes. The
// mode is a setting of the engine's configuration for the whole process, read when the engine
// starts, so each program gives its engine a configuration folder of its own: the system's, with
// "ServerMode = Classic" added. Every program on a store must run in the same mode.
#pragma once

#include <QString>

namespace tv::store {

/// Points this process's embedded engine at that configuration; call before the first store call.
/// Returns why it could not (the engine then keeps its default mode), or empty. A FIREBIRD
/// variable already set is left alone: whoever set it chose the engine's configuration.
QString shareEmbeddedEngine();

} // namespace tv::store
