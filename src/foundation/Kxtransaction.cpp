/*
 * Ties a database transaction to the lifetime of an object. SQLite's autocommit state is asked as
 * well as begun_, so no stray COMMIT or ROLLBACK is sent after the database has rolled back by
 * itself.
 */
#include "foundation/Kxtransaction.h"

#include "foundation/Kxconnection.h"

#include <sqlite3.h>

namespace praxel {

TKxTransaction::TKxTransaction(std::shared_ptr<TKxConnection> connection) : connection_(std::move(connection))
{
  begun_ = connection_ && connection_->Connected() && connection_->Execute("BEGIN IMMEDIATE");
}

TKxTransaction::~TKxTransaction()
{
  Rollback();
}

bool TKxTransaction::Active() const
{
  return begun_ && connection_->Connected() && sqlite3_get_autocommit(connection_->Handle()) == 0;
}

bool TKxTransaction::Commit()
{
  if (!Active()) {
    begun_ = false;
    return false;
  }
  if (connection_->Execute("COMMIT")) {
    begun_ = false;
    return true;
  }
  // A failed COMMIT can leave the transaction open, so it is ended here.
  Rollback();
  return false;
}

void TKxTransaction::Rollback()
{
  if (Active())
    connection_->Execute("ROLLBACK");
  begun_ = false;
}

}  // namespace praxel
