#include "store/checkpointer.h"

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

namespace tarvo::store {

struct Checkpointer::State {
    sqlite3* station = nullptr;       // the connection whose commits fill the log
    std::string file;                 // its database file
    sqlite3* copier = nullptr;        // the thread's own connection to the same file
    std::atomic<bool> failed = false; // the thread could not open its connection
    std::mutex mutex;                 // guards the fields below
    std::condition_variable wake;
    bool wanted = false;
    bool stopping = false;
    std::thread thread;

    // The thread's connection. A connection learns that the file keeps a
    // log when it first reads it; until then a copy does nothing.
    bool openCopier() {
        if (sqlite3_open_v2(file.c_str(), &copier, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX,
                            nullptr) == SQLITE_OK &&
            sqlite3_exec(copier, "SELECT count(*) FROM sqlite_master", nullptr, nullptr, nullptr) ==
                SQLITE_OK) {
            sqlite3_busy_timeout(copier, 5000);
            return true;
        }
        sqlite3_close(copier);
        copier = nullptr;
        return false;
    }

    void run() {
        if (!openCopier()) {
            failed = true;
            return;
        }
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

    // Called by SQLite on the station's thread after each commit. The
    // thread and its connection start with the first copy wanted.
    static int committed(void* self, sqlite3* db, const char* name, int pages) {
        auto* state = static_cast<State*>(self);
        if (pages < logPages)
            return SQLITE_OK;
        // Without the second connection the commit copies, as SQLite's own
        // hook does.
        if (state->failed) {
            (void)sqlite3_wal_checkpoint(db, name);
            return SQLITE_OK;
        }
        {
            std::lock_guard lock(state->mutex);
            state->wanted = true;
            if (!state->thread.joinable())
                state->thread = std::thread([state] { state->run(); });
        }
        state->wake.notify_one();
        return SQLITE_OK;
    }
};

Checkpointer::Checkpointer(Database& db) : state_(std::make_unique<State>()) {
    State& s = *state_;
    s.station = static_cast<sqlite3*>(db.sqliteHandle());
    const char* file = s.station ? sqlite3_db_filename(s.station, "main") : nullptr;
    if (!file || !*file) {
        s.station = nullptr;
        return;
    }
    s.file = file;
    sqlite3_wal_hook(s.station, &State::committed, &s);
}

Checkpointer::~Checkpointer() {
    State& s = *state_;
    if (!s.station)
        return;
    {
        std::lock_guard lock(s.mutex);
        s.stopping = true;
    }
    s.wake.notify_one();
    if (s.thread.joinable())
        s.thread.join();
    // Back to SQLite's own copies at the same limit.
    sqlite3_wal_autocheckpoint(s.station, logPages);
    sqlite3_close(s.copier);
}

} // namespace tarvo::store
