// Reads one whole table or view of the local store for the table viewer. Only the name of a table
// or view that exists in the store is accepted, and it goes into the statement as a quoted
// identifier: typed text never becomes SQL. The columns carry their declared types, so the rows
// can be saved in the rowset format as the store holds them.
#pragma once

#include "remote/Rowset.h"

#include <QStringList>

namespace tv::store {
class Connection;
}

namespace tv::ui {

struct StoreTable {
    bool ok = false;
    QString name;    ///< the store's own spelling of the table's name
    QString message; ///< why nothing was read
    remote::Rowset rowset;
};

/// The store's own tables and views, sorted.
QStringList storeTableNames(store::Connection& db);

/// Every row of the table or view `typed` names (letter case ignored, surrounding blanks not).
StoreTable readStoreTable(store::Connection& db, const QString& typed);

} // namespace tv::ui
