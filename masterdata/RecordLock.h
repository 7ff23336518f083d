#pragma once

// A record held while one user edits it, as a row of 记录锁; stale holders
// are taken over.

#include <QString>

namespace vrmx::masterdata {

// An advisory lock on one record while a user edits it: a row of 记录锁
// naming the table, the key, the user, the host and the process. A second
// editor is refused while the holder lives; a row whose process is gone (same
// host) or that is older than a day is stale and taken over. The lock goes
// with the object (release on save, cancel or close).
class RecordLock {
public:
    RecordLock() = default;
    ~RecordLock();
    RecordLock(RecordLock&& other) noexcept;
    RecordLock& operator=(RecordLock&& other) noexcept;
    RecordLock(const RecordLock&) = delete;
    RecordLock& operator=(const RecordLock&) = delete;

    // Takes the lock for the logged-in user. Throws RefusalError
    // ("该记录正由用户%1编辑，请稍后再试！", information icon) while another
    // live editor holds it, DbError when the database fails.
    static RecordLock acquire(const QString& table, const QString& key);

    bool held() const { return !m_table.isEmpty(); }
    QString table() const { return m_table; }
    QString key() const { return m_key; }

    // Inside a save's transaction: makes sure the row is still ours (taking it
    // again if it was cleared), refusing as acquire() does when somebody else
    // took it over meanwhile.
    void confirm() const;

    // Deletes the row if it is still ours. Never throws.
    void release() noexcept;

    // Who holds a record now (empty when nobody or a stale holder).
    static QString holder(const QString& table, const QString& key);

    // The message for a record held by `user`.
    static QString busyText(const QString& user);

private:
    RecordLock(QString table, QString key) : m_table(std::move(table)), m_key(std::move(key)) {}
    QString m_table;
    QString m_key;
};

} // namespace vrmx::masterdata
