#pragma once
// Settings files in the INI form of the old systems.
//
// Rules kept from there: section and key names compare without regard to
// letter case; names and values are read without surrounding blanks, and a
// value enclosed in matching double or single quotes loses them; of two
// sections or keys with the same name the first counts; lines before the
// first section belong to none. Comments (";" or "#"), blank lines and lines
// that are neither keys nor sections are kept, in place, when the file is
// written back, as is the order of sections and keys.
//
// Reading: one encoding for the whole file. UTF-16 with its byte order mark
// (a half of a surrogate pair standing alone reads as U+FFFD and never
// changes where lines end); UTF-8 with a mark, or without one when it holds
// at least as many UTF-8 characters beyond ASCII as stray bytes; else the
// legacy code page (Kxcodepage.h). Stray bytes in UTF-8 read as U+FFFD and
// are written back as they were while their line is unchanged. Byte order
// marks at the start of the file, however many, and at the start of a line
// are marks, never text. Writing: UTF-8, with one byte order mark when the
// file read had one, through a new file that replaces the old one only once
// it is complete.
//
// The file is read once, when the object is made. Changes stay in memory
// until UpdateFile; no file is created or touched while nothing changed.

#include <QString>
#include <QStringList>

#include <utility>
#include <vector>

namespace praxel {

class TKxIniFile {
public:
    explicit TKxIniFile(const QString& fileName);

    // Settings read from bytes as a file's contents are read, with no file
    // behind them (settings downloaded and kept in memory); UpdateFile fails.
    static TKxIniFile FromBytes(const QByteArray& bytes);

    const QString& FileName() const { return fileName; }

    QString ReadString(const QString& section, const QString& key, const QString& defaultValue) const;
    // A decimal integer (or 0x followed by hexadecimal digits); anything else,
    // or a number beyond the int range, gives the default.
    int ReadInteger(const QString& section, const QString& key, int defaultValue) const;
    // An integer that is not 0 is true; a value that is no integer gives the
    // default.
    bool ReadBool(const QString& section, const QString& key, bool defaultValue) const;

    // A value is stored as it reads back: line breaks, which would split the
    // line, become blanks and halves of surrogate pairs standing alone
    // U+FFFD; a value with surrounding blanks or quotes is written between
    // quotes. A name the file cannot hold so that it reads back as itself is
    // refused (false, nothing changed): an empty key, a key holding "=" or
    // beginning with "[", ";" or "#", a section name holding "]", and any
    // name holding a line break or a half of a surrogate pair standing alone. Such a key would otherwise turn into a comment or a
    // section header and take the keys after it away from their section.
    bool WriteString(const QString& section, const QString& key, const QString& value);
    bool WriteInteger(const QString& section, const QString& key, int value);
    bool WriteBool(const QString& section, const QString& key, bool value);

    // The key names of the section in file order, each once.
    QStringList ReadSection(const QString& section) const;
    // The same names each with its value, read in one pass over the section.
    QList<std::pair<QString, QString>> ReadSectionValues(const QString& section) const;
    bool SectionExists(const QString& section) const;
    bool ValueExists(const QString& section, const QString& key) const;
    // Removes every section of that name with all its lines.
    void EraseSection(const QString& section);
    // Removes the key from every section of that name: a secret taken out
    // must not stay behind in a second section.
    void DeleteKey(const QString& section, const QString& key);

    // Writes the changes. False, with ErrorString set, when the file could
    // not be written, or when an existing file could not be read at first
    // (writing then would lose what it holds); the old file is then unchanged.
    bool UpdateFile();
    const QString& ErrorString() const { return errorString; }

private:
    struct Line {
        QString raw;          // the line as read; empty once a key line changed
        QByteArray original;  // its bytes, when they hold bytes its text cannot
        QString key;          // empty for lines that are no key
        QString value;
    };
    struct Section {
        QString name;
        QString header;  // the header line as read, empty when made here
        QByteArray headerOriginal;
        std::vector<Line> lines;
    };
    struct Decoded;

    static Decoded Decode(const QByteArray& bytes);
    void Load();
    void Parse(Decoded decoded);
    const Section* FindSection(const QString& name) const;
    Section* FindSection(const QString& name);
    const Line* FindKey(const QString& section, const QString& key) const;
    Line* FindKey(const QString& section, const QString& key);
    QByteArray Serialize() const;

    QString fileName;
    std::vector<Line> leadingLines; // before the first section
    std::vector<Section> sections;
    bool byteOrderMark = false;     // the file read began with one
    bool unreadable = false;
    bool changed = false;
    QString errorString;
};

} // namespace praxel
