#pragma once

#include "store/database.h"

#include <memory>

namespace tarvo::store {

// Copies the write-ahead log back into the database file on a thread of its
// own, with a connection of its own, instead of on the commit that fills the
// log. Left to SQLite, every few hundred scans one commit would also write a
// thousand pages into the file and flush it: a scan that takes ten times
// as long as the others. The log's pages are in the database as soon as
// they are committed, so a stop at any moment of a copy loses nothing.
//
// While it runs the connection commits without copying the log itself. If
// the second connection cannot be opened, the connection copies the log on
// its commits again, as SQLite does.
class Checkpointer {
public:
    explicit Checkpointer(Database& db);
    // Waits for a copy under way; the connection copies the log itself again.
    ~Checkpointer();
    Checkpointer(const Checkpointer&) = delete;
    Checkpointer& operator=(const Checkpointer&) = delete;

    // The log's size, in pages, above which a copy starts.
    static constexpr int logPages = 1000;

private:
    struct State;
    std::unique_ptr<State> state_;
};

} // namespace tarvo::store
