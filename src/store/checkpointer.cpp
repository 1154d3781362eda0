#include "store/checkpointer.h"

#include <sqlite3.h>

#include <condition_variable>
#include <mutex>
#include <thread>

namespace tarvo::store {

struct Checkpointer::State {
    sqlite3* station = nullptr; // the connection whose commits fill the log
    sqlite3* copier = nullptr;  // the thread's own connection to the same file
    std::mutex mutex;           // guards the fields below
    std::condition_variable wake;
    bool wanted = false;
    bool stopping = false;
    std::thread thread;

    void run() {
        while (true) {
            {
                std::unique_lock lock(mutex);
                wake.wait(lock, [this] { return wanted || stopping; });
                if (stopping)
                    return;
                wanted = false;
            }
            // A copy that fails (the file busy, the disk full) is tried
            // again at the next commit over the limit; the log keeps every
            // page meanwhile.
            (void)sqlite3_wal_checkpoint_v2(copier, "main", SQLITE_CHECKPOINT_PASSIVE, nullptr,
                                            nullptr);
        }
    }

    // Called by SQLite on the station's thread after each commit.
    static int committed(void* self, sqlite3*, const char*, int pages) {
        auto* state = static_cast<State*>(self);
        if (pages >= logPages) {
            {
                std::lock_guard lock(state->mutex);
                state->wanted = true;
            }
            state->wake.notify_one();
        }
        return SQLITE_OK;
    }
};

Checkpointer::Checkpointer(Database& db) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.station = static_cast<sqlite3*>(db.sqliteHandle());
    const char* file = s.station ? sqlite3_db_filename(s.station, "main") : nullptr;
    // A connection learns that the file keeps a log when it first reads it;
    // until then a copy does nothing.
    if (!file || !*file ||
        sqlite3_open_v2(file, &s.copier, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) !=
            SQLITE_OK ||
        sqlite3_exec(s.copier, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) !=
            SQLITE_OK) {
        sqlite3_close(s.copier);
        s.copier = nullptr;
        return;
    }
    sqlite3_busy_timeout(s.copier, 5000);
    sqlite3_wal_hook(s.station, &State::committed, &s);
    s.thread = std::thread([&s] { s.run(); });
}

Checkpointer::~Checkpointer() {
    State& s = *state_;
    if (!s.copier)
        return;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_one();
    s.thread.join();
    // Back to SQLite's own copies at the same limit.
    sqlite3_wal_autocheckpoint(s.station, logPages);
    sqlite3_close(s.copier);
}

} // namespace tarvo::store
