/*
 * Hands out one connection, opened on demand: database() reuses it while its file exists,
 * otherwise closes and reopens it. close() runs the hooks, then drops the checkpointer, then the
 * connection; hooks stay registered for the next one.
 */
#include "store/session.h"

#include <QFileInfo>

#include <algorithm>

namespace tarvo::store {

Session::Session(QString dbPath) : path_(std::move(dbPath)) {}

Session::~Session() {
    close();
}

void Session::setPath(const QString& dbPath) {
    if (dbPath == path_)
        return;
    close();
    path_ = dbPath;
}

Result<Database*> Session::database() {
    if (db_ && !QFileInfo(path_).isFile())
        close();
    if (db_)
        return &*db_;
    auto db = Database::open(path_);
    if (!db)
        return db.failure();
    db_.emplace(std::move(*db));
    // Built on the stored db_, since the local db has been moved from by now.
    checkpointer_ = std::make_unique<Checkpointer>(*db_);
    ++opened_;
    return &*db_;
}

void Session::close() {
    if (!db_)
        return;
    for (const auto& [owner, hook] : closeHooks_)
        hook();
    checkpointer_.reset();
    db_.reset();
}

void Session::addCloseHook(const void* owner, std::function<void()> hook) {
    closeHooks_.emplace_back(owner, std::move(hook));
}

void Session::removeCloseHooks(const void* owner) {
    std::erase_if(closeHooks_, [owner](const auto& entry) { return entry.first == owner; });
}

} // namespace tarvo::store
