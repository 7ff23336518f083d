#pragma once

// The report data source: its eighteen named commands and the two data
// environments `DE1` and `DE2`, all on the program's one connection, every
// caller value bound.

#include "core/Database.h"
#include "core/report/Grouping.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

namespace vrmx::report {

using Params = std::vector<SqlValue>;

// A named command of the report data source: a select and, for the grouped
// ("shaped") commands, the name of the child rowset and the key fields its
// parent rows are formed by.
struct Command {
    QString name;
    QString sql;
    QString alias;    // the child rowset; empty for a plain command
    QStringList by;   // the key fields; empty for a plain command
    bool grouped() const { return !by.isEmpty(); }
};

// The eighteen commands in their stored order.
const std::vector<Command>& commands();
// Throws std::invalid_argument for a name that is no command.
const Command& command(const QString& name);

// What a layout prints: the rows of a command and, for a grouped command, its
// parent rows (groups) with their child rows.
struct ReportData {
    QString command;
    QString alias;
    QStringList by;
    Rowset rows;                // every row of the select, in its order
    std::vector<Group> groups;  // grouped commands only: parents in order of first appearance
    bool grouped() const { return !by.isEmpty(); }
};

// Reads every row of a select on the one connection.
Rowset readRows(const QString& sql, const Params& params = {});
// Data for a layout from rows that are already at hand; groups them when
// keyFields is not empty.
std::shared_ptr<const ReportData> makeData(const QString& name, Rowset rows, const QStringList& keyFields = {},
                                           const QString& alias = QString());
// Runs a command with its own text, or with a replacement select of the same
// columns (the command keeps its child name and key fields); the values of
// the "?" or ":name" placeholders are bound in order.
std::shared_ptr<const ReportData> run(const Command& command, const QString& replacement = QString(),
                                      const Params& params = {});

class DataEnvironment;

// An open command result; closes itself when it goes out of scope, so a print
// that fails half-way never leaves a command open for the next one.
class Recordset {
public:
    Recordset() = default;
    Recordset(Recordset&& other) noexcept;
    Recordset& operator=(Recordset&& other) noexcept;
    Recordset(const Recordset&) = delete;
    Recordset& operator=(const Recordset&) = delete;
    ~Recordset();

    bool isOpen() const;
    const ReportData& data() const { return *m_data; }
    void close();

private:
    friend class DataEnvironment;
    DataEnvironment* m_env = nullptr;
    QString m_command;
    quint64 m_id = 0;
    std::shared_ptr<const ReportData> m_data;
};

// A report data source (DE1, DE2): the eighteen commands on the program's one
// connection, and the results that callers have opened for their layouts.
class DataEnvironment {
public:
    // Opens a command with its own text (replacement empty) or with a
    // replacement select; replaces a result of the same command that is
    // still open.
    // Keep the result in a variable for as long as the print runs.
    [[nodiscard]] Recordset open(const QString& command, const QString& replacement = QString(),
                                 const Params& params = {});
    bool isOpen(const QString& command) const;
    // What a layout on the command reads: the open result, or else the
    // command run now with its own text.
    std::shared_ptr<const ReportData> dataFor(const QString& command) const;
    void closeAll();

private:
    friend class Recordset;
    struct Opened {
        quint64 id = 0;
        std::shared_ptr<const ReportData> data;
    };
    QHash<QString, Opened> m_open;
    quint64 m_nextId = 0;
};

enum class Source { DE1, DE2 };
DataEnvironment& DE1();
DataEnvironment& DE2();
DataEnvironment& environment(Source source);

// Points the report data sources at the open database (the program's one
// connection) and closes whatever they had open. Called once at start-up;
// reports nothing, as a print on a closed database fails with its own error.
void Set报表连接();

} // namespace vrmx::report
