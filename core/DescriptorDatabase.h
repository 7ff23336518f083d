#pragma once

// An engine connection on a file already open by its descriptor (the backup
// being written, a restore's source, a repair's work file): no name is looked
// up again for it, and it makes no journal.

#include <QByteArray>

#include <memory>

struct sqlite3;

namespace vrmx {

// A connection of the database engine on a file that is open already, by
// its descriptor: the engine never opens a file by a name for it, so no one
// can put another file in its place. The file is a private work file,
// thrown away when a write fails, or a file read alone: the connection
// makes no journal and reads none (journal_mode=OFF; a journal beside the
// file, whoever put it there, is neither read nor in the way), keeps its
// temporary data in memory and takes no locks. A failed read, write, sync
// or cut of the file keeps its errno value (fileError()), which the engine
// itself tells only as "disk I/O error" or "database or disk is full".
class DescriptorDatabase {
public:
    // ReadDamaged: read alone, a definition the engine cannot read or parse
    // in the file's master table passed over as though it were absent (the
    // repair's reading of a damaged file).
    enum class Access { ReadWrite, ReadOnly, ReadDamaged };

    // `fd` stays the caller's, open for reading (and for writing unless the
    // connection only reads), until the connection has gone. Throws DbError
    // when the engine cannot open it.
    explicit DescriptorDatabase(int fd, Access access = Access::ReadWrite);
    ~DescriptorDatabase();
    DescriptorDatabase(const DescriptorDatabase&) = delete;
    DescriptorDatabase& operator=(const DescriptorDatabase&) = delete;

    sqlite3* handle() const { return m_handle; }

    // The file's name among the engine's open descriptors, by which another
    // connection of this kind attaches it (ATTACH ? AS …) as long as this
    // one lives; it names nothing outside this program.
    const QByteArray& name() const { return m_name; }

    // The errno value of the first read, write, sync or cut of the file
    // that failed; 0 when none did.
    int fileError() const;

    struct Opened; // what the engine's file methods work on

private:
    void close();

    std::unique_ptr<Opened> m_opened;
    QByteArray m_name; // under which the engine finds it
    sqlite3* m_handle = nullptr;
};

} // namespace vrmx
