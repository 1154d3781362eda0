#pragma once

#include "core/result.h"
#include "store/checkpointer.h"
#include "store/database.h"

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tarvo::store {

// The station's one connection to its database file and the statements kept
// prepared on it, for the life of the station. The connection opens at its
// first use; a file that is gone is gone for the session too, and the next
// use opens the file afresh.
class Session {
public:
    explicit Session(QString dbPath = {});
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // The file the session works on; a connection to another file closes.
    void setPath(const QString& dbPath);
    const QString& path() const { return path_; }

    // The open connection; the failure when the file is missing or cannot
    // be opened.
    Result<Database*> database();
    // Counts the connections the session opened, so that whoever keeps
    // statements of their own knows when to prepare them again.
    quint64 connectionCount() const { return opened_; }
    void close();

    // Called before the connection closes, so that statements kept outside
    // the connection's own cache go first. Removed by the same owner.
    void addCloseHook(const void* owner, std::function<void()> hook);
    void removeCloseHooks(const void* owner);

private:
    QString path_;
    std::optional<Database> db_;
    std::unique_ptr<Checkpointer> checkpointer_; // goes before db_ closes
    quint64 opened_ = 0;
    std::vector<std::pair<const void*, std::function<void()>>> closeHooks_;
};

} // namespace tarvo::store
