/*
 * Opens the shared database only when it is closed, and closes it only if this instance opened it,
 * so nested Connections reuse one connection.
 */
#include "maint/Connection.h"

#include "core/Database.h"
#include "core/Session.h"

namespace vrmx::maint {

Connection::Connection(Schema schema)
{
    Database& db = Database::instance();
    if (db.isOpen())
        return;
    if (schema == Schema::Damaged)
        db.openDamaged(Session::app().DBpath);
    else
        db.open(Session::app().DBpath);
    m_opened = true;
}

Connection::~Connection()
{
    if (m_opened)
        Database::instance().close();
}

} // namespace vrmx::maint
