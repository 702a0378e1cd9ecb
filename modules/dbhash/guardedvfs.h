// The file layer the dbhash databases are opened through: the system's own SQLite layer
// ("unix"), with every file SQLite opens for a database (the database, its journal, its
// write-ahead log and its shared-memory index) held to the rule of a shared folder first, at every
// open, and the database's name taken through the user's own links as every write takes it.
#pragma once

namespace ostrel {

// The layer's name for sqlite3_open_v2, registered with SQLite on the first call; null where
// SQLite has no system layer to build on.
const char* guardedvfsname();

}  // namespace ostrel
