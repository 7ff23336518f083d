/*
 * Opens a SQLite file through a connection of its own, runs statements on it and reads select
 * results back as Qt values, ending the test program when opening, running or preparing fails.
 * Opened keeps a read-only descriptor of a file for as long as the object lives.
 */
#include "support/EngineFile.h"

#include <QFile>

#include <sqlite3.h>

#include <fcntl.h>
#include <unistd.h>

namespace vrmx::test {

EngineFile::EngineFile(const QString& path)
{
    // A failed open ends the program, so the other methods can count on m_handle coming from a
    // successful open until close() runs.
    if (sqlite3_open(QFile::encodeName(path).constData(), &m_handle) != SQLITE_OK)
        qFatal("cannot open %s", qPrintable(path));
}

EngineFile::~EngineFile()
{
    close();
}

void EngineFile::close()
{
    // sqlite3_close_v2 does nothing with a null handle, so close() can be called first and then
    // again by the destructor without harm.
    sqlite3_close_v2(m_handle);
    m_handle = nullptr;
}

void EngineFile::exec(const QString& sql)
{
    char* error = nullptr;
    if (sqlite3_exec(m_handle, sql.toUtf8().constData(), nullptr, nullptr, &error) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), error);
}

QList<QList<QVariant>> EngineFile::rows(const QString& sql)
{
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(m_handle, sql.toUtf8().constData(), -1, &s, nullptr) != SQLITE_OK)
        qFatal("%s: %s", qPrintable(sql), sqlite3_errmsg(m_handle));
    QList<QList<QVariant>> out;
    // Stepping stops at the first result that is not SQLITE_ROW, so an error while stepping ends
    // the loop quietly and keeps the rows read so far.
    while (sqlite3_step(s) == SQLITE_ROW) {
        QList<QVariant> row;
        for (int c = 0; c < sqlite3_column_count(s); ++c) {
            // Each value is mapped by the type it is stored with in this row, not by the column's
            // declared type. A NULL becomes an invalid QVariant.
            switch (sqlite3_column_type(s, c)) {
            case SQLITE_INTEGER:
                row << QVariant(qint64(sqlite3_column_int64(s, c)));
                break;
            case SQLITE_FLOAT:
                row << QVariant(sqlite3_column_double(s, c));
                break;
            case SQLITE_TEXT:
                row << QVariant(QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(s, c))));
                break;
            case SQLITE_BLOB:
                row << QVariant(
                    QByteArray(static_cast<const char*>(sqlite3_column_blob(s, c)), sqlite3_column_bytes(s, c)));
                break;
            default:
                row << QVariant();
            }
        }
        out << row;
    }
    sqlite3_finalize(s);
    return out;
}

Opened::Opened(const QString& path)
    : fd(::open(QFile::encodeName(path).constData(), O_RDONLY))
{
}

Opened::~Opened()
{
    ::close(fd);
}

} // namespace vrmx::test
