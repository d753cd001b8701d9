-- Registry database: operators, their login log and the template libraries.
-- Ids are handed out by the database and never given out again.

-- One row per operator. PeopleType is "ManageUse" (administrator) or
-- "GeneralUse"; password holds the stored form of the password.
CREATE TABLE PeopleInf (
  id INTEGER PRIMARY KEY AUTOINCREMENT,
  peoplename TEXT NOT NULL,
  password TEXT,
  PeopleType TEXT
);

-- One row per successful login. LogStartDtm is local time written as
-- "yyyy-mm-dd hh:nn:ss", so that sorting the text sorts by time.
CREATE TABLE Logindtm (
  Id INTEGER PRIMARY KEY AUTOINCREMENT,
  PeopleId INTEGER,
  LogStartDtm TEXT
);

-- One row per template library; ID names its folder mubanfile-<ID>.
CREATE TABLE mobandbc (
  ID INTEGER PRIMARY KEY AUTOINCREMENT,
  mobanname TEXT NOT NULL
);
