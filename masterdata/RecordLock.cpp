/*
 * Keeps an advisory edit lock as a row of 记录锁 for one table and key, recording the user, host,
 * process id and a UTC time. acquire() checks the current holder and writes its own row in one
 * transaction, then returns an object that carries the table and key. While that object lives,
 * confirm() repeats the check inside a save's transaction. release() or the destructor deletes the
 * row only if it still names this host and process. A holder is ignored when it is this process or
 * when it is stale, so only another live editor causes a refusal.
 */
#include "masterdata/RecordLock.h"

#include "core/Database.h"
#include "core/Refusal.h"
#include "core/Session.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QSysInfo>

#include <cerrno>
#include <csignal>
#include <optional>

namespace vrmx::masterdata {

namespace {

constexpr qint64 StaleAfterSeconds = 24 * 60 * 60;

struct Holder {
    QString user;
    QString host;
    qint64 pid = 0;
    QDateTime time;
};

QString thisHost()
{
    return QSysInfo::machineHostName();
}

qint64 thisPid()
{
    return QCoreApplication::applicationPid();
}

bool processAlive(qint64 pid)
{
    if (pid <= 0)
        return false;
    // Signal 0 sends nothing and only probes whether the process exists. EPERM means it exists
    // under another user, so it counts as alive.
    return ::kill(pid_t(pid), 0) == 0 || errno == EPERM;
}

std::optional<Holder> readHolder(const QString& table, const QString& key)
{
    // Only the first matching row is read.
    Query q(QStringLiteral("SELECT 用户名, 主机, 进程, 时间 FROM 记录锁 WHERE 表名 = ? AND 键值 = ?"), {table, key});
    if (!q.next())
        return std::nullopt;
    Holder h;
    h.user = q.text(0);
    h.host = q.text(1);
    h.pid = q.integer(2);
    // A time text that does not parse gives an invalid QDateTime, which isStale() treats as stale.
    h.time = QDateTime::fromString(q.text(3), Qt::ISODate);
    return h;
}

bool isMine(const Holder& h)
{
    // Identity is host plus process id, not the user name, so the same user in a second instance
    // of the program is another holder.
    return h.host == thisHost() && h.pid == thisPid();
}

// A holder that can no longer be editing: its process ended on this host, or
// its row is more than a day old (a crashed program on another host).
bool isStale(const Holder& h)
{
    // Age is checked first, so a row from another host, whose process cannot be probed here, still
    // expires. For example, a row written 25 hours ago gives 90000 seconds, which is more than
    // 86400.
    if (!h.time.isValid() || h.time.secsTo(QDateTime::currentDateTimeUtc()) > StaleAfterSeconds)
        return true;
    return h.host == thisHost() && !processAlive(h.pid);
}

bool heldByOther(const std::optional<Holder>& h)
{
    // No row, our own row or a stale row all let the caller go on.
    return h && !isMine(*h) && !isStale(*h);
}

[[noreturn]] void refuse(const Holder& h)
{
    throw RefusalError(Refusal{RecordLock::busyText(h.user), QString(), MsgIcon::Information, QString()});
}

void take(const QString& table, const QString& key)
{
    // The time is written as UTC ISO text, the form readHolder() parses and isStale() compares
    // against the current UTC time.
    db::exec(QStringLiteral("INSERT OR REPLACE INTO 记录锁 (表名, 键值, 用户名, 主机, 进程, 时间) "
                            "VALUES (?, ?, ?, ?, ?, ?)"),
             {table, key, Session::app().YHname, thisHost(), thisPid(),
              QDateTime::currentDateTimeUtc().toString(Qt::ISODate)});
}

} // namespace

RecordLock::~RecordLock()
{
    release();
}

RecordLock::RecordLock(RecordLock&& other) noexcept
    : m_table(std::move(other.m_table)), m_key(std::move(other.m_key))
{
    // Emptying the source's table makes held() false there, so the moved-from object's destructor
    // deletes nothing.
    other.m_table.clear();
    other.m_key.clear();
}

RecordLock& RecordLock::operator=(RecordLock&& other) noexcept
{
    if (this != &other) {
        // Any lock this object already holds is released before it takes over the other one's.
        release();
        m_table = std::move(other.m_table);
        m_key = std::move(other.m_key);
        other.m_table.clear();
        other.m_key.clear();
    }
    return *this;
}

QString RecordLock::busyText(const QString& user)
{
    return QStringLiteral("该记录正由用户%1编辑，请稍后再试！").arg(user);
}

RecordLock RecordLock::acquire(const QString& table, const QString& key)
{
    // The holder is read and the new row written in one transaction, so the check and the write
    // commit together.
    Transaction t;
    const auto h = readHolder(table, key);
    if (heldByOther(h))
        refuse(*h);
    take(table, key);
    t.commit();
    return RecordLock(table, key);
}

void RecordLock::confirm() const
{
    if (!held())
        return;
    const auto h = readHolder(m_table, m_key);
    if (heldByOther(h))
        refuse(*h);
    // If the row is missing or belongs to a stale holder, it is written again for this process.
    if (!h || !isMine(*h))
        take(m_table, m_key);
}

void RecordLock::release() noexcept
{
    if (!held())
        return;
    try {
        // With the database closed no delete is tried; the row becomes stale when this process
        // ends.
        if (Database::instance().isOpen())
            db::exec(QStringLiteral("DELETE FROM 记录锁 WHERE 表名 = ? AND 键值 = ? AND 主机 = ? AND 进程 = ?"),
                     {m_table, m_key, thisHost(), thisPid()});
    } catch (...) {
        // A row left behind is stale once this process ends.
    }
    // The fields are cleared even when the delete failed, so a second release() does nothing.
    m_table.clear();
    m_key.clear();
}

QString RecordLock::holder(const QString& table, const QString& key)
{
    const auto h = readHolder(table, key);
    // Both a stale holder and this process's own row give an empty name.
    return heldByOther(h) ? h->user : QString();
}

} // namespace vrmx::masterdata
