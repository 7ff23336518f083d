#pragma once

// The four simple lists (warehouses, categories, units, departments): their
// member table and the store that reads and writes one member's table.

#include "core/Constraints.h"
#include "core/Refusal.h"

#include <QPoint>
#include <QRect>
#include <QSize>
#include <QString>
#include <QStringList>

#include <optional>
#include <span>

namespace vrmx::masterdata {

// One member of the family of short lookup lists kept in one window each
// (warehouses, goods categories, units, departments): everything that differs
// between the four. Geometry is in twips, as the windows are laid out.
struct SimpleListKind {
    const char16_t* form;         // window name, e.g. frm仓库资料
    const char16_t* caption;      // window caption
    const char16_t* table;        // the table the window keeps
    const char16_t* keyColumn;    // its key column (its first), also the key box's label
    const char16_t* extraColumn;  // a second edited column, or nullptr
    const char16_t* closeQuestion;
    const char16_t* closeTitle;
    MsgIcon editFailIcon;         // failure to start editing: icon and title
    const char16_t* editFailTitle;  // nullptr: the program's default title
    bool warehouse;               // the warehouse rules (in-use refusals, stock rows)
    bool dialogBorder;            // fixed dialog border, not in the task bar
    QSize client;
    QRect list;
    const char16_t* listHeader;
    int listColumnWidth;
    QRect fields;                 // Frame1
    QRect keyBox;                 // Text1, inside Frame1
    QPoint keyLabel;              // Label1(0), inside Frame1
    QPoint buttons;               // Frame2 (Frame3 is moved there)

    QString formName() const { return QString::fromUtf16(form); }
    QString captionText() const { return QString::fromUtf16(caption); }
    QString tableName() const { return QString::fromUtf16(table); }
    QString key() const { return QString::fromUtf16(keyColumn); }
    QString extra() const { return extraColumn ? QString::fromUtf16(extraColumn) : QString(); }
    bool hasExtra() const { return extraColumn != nullptr; }

    QString emptyKeyText() const { return constraints::emptyText(key()); }
    QString duplicateText() const { return constraints::duplicateText(key()); }
};

// The four members, in menu order of their windows' names.
std::span<const SimpleListKind> simpleListKinds();
const SimpleListKind* simpleListKind(const QString& form);

// A row of a simple list: the key and, for warehouses, the location.
struct SimpleRecord {
    QString key;
    QString extra;
};

// Reads and writes the rows of one member's table. Keys are written and
// looked up exactly as typed (bound values, so quotes work).
class SimpleListStore {
public:
    explicit SimpleListStore(const SimpleListKind& kind) : m_kind(kind) {}

    // Every key in the order the table holds the rows.
    QStringList keys() const;
    std::optional<SimpleRecord> find(const QString& key) const;

    // Writes a new row (originalKey empty) or changes the row originalKey, in
    // one transaction with what goes with it: for a warehouse its zero stock
    // rows for every goods item, and on a rename of an unused warehouse its
    // stock rows, user rows and the goods' default warehouse. Throws
    // RefusalError (title "消息") for an empty key, a text longer than its
    // column, a key that exists already in any letter case (the member's
    // duplicateText) and a warehouse in use that would be renamed; DbError
    // for anything else the database refuses. Nothing is written then.
    void save(const std::optional<QString>& originalKey, const SimpleRecord& record);

    // Deletes the row (and a warehouse's zero stock rows and user rows) in one
    // transaction. RefusalError for a warehouse in use, DbError otherwise.
    void remove(const QString& key);

private:
    void write(const std::optional<QString>& originalKey, const SimpleRecord& record);

    const SimpleListKind& m_kind;
};

// A warehouse that a document names (also as a transfer's destination) or
// that holds stock (opening or current stock not 0).
bool warehouseInUse(const QString& name);

} // namespace vrmx::masterdata
