#pragma once

// A database file of a test's own, written by the engine without the
// program's connection, and the same file open for reading while a test
// looks at its pages.

#include <QList>
#include <QString>
#include <QVariant>

struct sqlite3;

namespace vrmx::test {

class EngineFile {
public:
    explicit EngineFile(const QString& path);
    ~EngineFile();
    EngineFile(const EngineFile&) = delete;
    EngineFile& operator=(const EngineFile&) = delete;
    void close();
    // Runs SQL; a failure ends the test program.
    void exec(const QString& sql);
    // Each row of a select, its columns as the engine gives them.
    QList<QList<QVariant>> rows(const QString& sql);
    qint64 number(const QString& sql) { return rows(sql).value(0).value(0).toLongLong(); }

private:
    sqlite3* m_handle = nullptr;
};

// A file open for reading while the test looks at it.
struct Opened {
    int fd;
    explicit Opened(const QString& path);
    ~Opened();
    Opened(const Opened&) = delete;
    Opened& operator=(const Opened&) = delete;
};

} // namespace vrmx::test
