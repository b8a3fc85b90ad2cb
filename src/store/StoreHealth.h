// A look at a local store file before the engine opens it. The engine writes into every file it
// attaches (its header page at least), and a command writes wherever it finds room, so a damaged
// store must be recognised without the engine. One pass over the pages' headers and the record
// slots of data pages finds a page overwritten, shifted or torn; it reads no record.
#pragma once

#include <QString>

namespace tv::store {

struct StoreHealth {
    bool sound = true;
    QString problem; ///< what is wrong, naming the page, when not sound
};

/// Checks the store file at `path` (a store this program's engine made). A file of another
/// on-disk version, or one the check cannot read, is left to the engine.
StoreHealth checkStoreFile(const QString& path);

} // namespace tv::store
