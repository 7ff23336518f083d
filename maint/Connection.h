#pragma once

// The database file kept closed between the tool's operations, each holding
// the one connection open for its own length.

namespace vrmx::maint {

// The tool works on the file Session::app().DBpath but keeps it closed
// between operations, as a restore or a compaction replaces it: each
// operation holds a Connection, which opens the program's one connection on
// the file for as long as it lives and closes it again. Inside another one
// (the users window holds one while it is open) it uses the open connection.
// A file that cannot be opened raises a DbError with the engine's description.
class Connection {
public:
    // Damaged: the repair's opening of a file whose master table holds
    // definitions the engine cannot read or parse (Database::openDamaged).
    enum class Schema { Sound, Damaged };
    explicit Connection(Schema schema = Schema::Sound);
    ~Connection();
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

private:
    bool m_opened = false;
};

} // namespace vrmx::maint
