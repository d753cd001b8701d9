#pragma once
// One transaction on a database connection, so that many rows change with
// one write to the disk and a failure part-way can be undone as a whole.
// Begun when made; rolled back when it goes without Commit().

#include <memory>

namespace praxel {

class TKxConnection;

class TKxTransaction {
 public:
  // Begins at once and takes the write lock then (another writer makes it
  // wait up to the connection's busy time-out, never fail at the commit).
  explicit TKxTransaction(std::shared_ptr<TKxConnection> connection);
  ~TKxTransaction();
  TKxTransaction(const TKxTransaction&) = delete;
  TKxTransaction& operator=(const TKxTransaction&) = delete;

  // Begun and still open. False after the database itself rolled it back
  // (some errors, such as a full disk, do that): every change made under it
  // is then gone.
  bool Active() const;
  // False, the changes gone, when it was no longer open or the commit failed
  // (the connection's ErrorText says why).
  bool Commit();
  void Rollback();

 private:
  std::shared_ptr<TKxConnection> connection_;
  bool begun_ = false;
};

}  // namespace praxel
