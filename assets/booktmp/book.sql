-- Database of a library: one row per content id. A row is never deleted:
-- blContent 1 marks the id in use, 0 free for reuse. Content holds the
-- document of libraries from before the documents were kept as files; new
-- rows leave it empty.
CREATE TABLE book (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  blContent INTEGER NOT NULL DEFAULT 0,
  Content BLOB
);
