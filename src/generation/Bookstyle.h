#pragma once
// The settings that shape a generated bid document and the files that carry them: which
// style document it starts from, whether it gets a table of contents and under which title,
// header and footer texts, where page numbers go, whether numbering restarts after the
// contents, and whether inserted documents keep their own body and table styles.
//
// Only the switches and positions are stored (BookStyle.ini in the style folder); the style
// file and the three texts last as long as the object.

#include <QString>
#include <QStringList>

#include <cstdint>

namespace praxel {

// The style folder: the program home's style/ folder, ending with '/'.
QString GetStyleDir();
QString GetStyleFilePath(const QString& name);
// The start document shown when no library document is open: startdot2007.docx, or
// style1.docx when that is missing.
QString GetStartDotFileName();
// Heading 1 to 9 for levels 1 to 9; 0 (no style) for any other level.
int32_t GetHeadingStyle(int32_t level);

class TBookStyle {
public:
    // The defaults, then what BookStyle.ini holds.
    TBookStyle();

    void SetDefaults();
    // Takes every stored key that holds an integer; the rest keep their values.
    void LoadFromIni();
    // False, with the reason in errorText, when the file could not be written; the fields
    // keep their new values either way.
    bool SaveToIni(QString* errorText = nullptr) const;

    QString GetStartDocFile() const;
    // Selects StyleFiles[index]; an index out of range changes nothing.
    void SelectStyleFile(int32_t index);
    // The path of StyleFiles[index], or of the first one for an index out of range.
    QString GetStyleFilePathAt(int32_t index) const;
    void SetMuluTitle(const QString& title) { MuluTitle = title; }
    void SetYemeiText(const QString& text) { YemeiText = text; }
    void SetYejiaoText(const QString& text) { YejiaoText = text; }
    bool IsZwKeepStyle() const { return ZwStyle == 0; }
    bool IsTableKeepStyle() const { return TableStyle == 0; }
    void SetZwKeepStyle(bool keep);
    void SetTableKeepStyle(bool keep);
    int32_t GetZwStyle() const { return ZwStyle; }
    int32_t GetTableStyle() const { return TableStyle; }
    // TOC 1 to 9 for the zero-based levels 0 to 8; 0 for any other.
    int32_t GetTocStyle(int32_t level) const;
    int32_t GetHeaderStyle() const;
    int32_t GetFooterStyle() const;

    QString StyleFile;
    QStringList StyleFiles;
    QString MuluTitle;
    QString YemeiText;
    QString YejiaoText;
    int32_t ZwStyle = 0;
    int32_t TableStyle = 0;
    bool blmulu = false;
    bool blYemei = false;
    bool blYejiao = false;
    bool blPagenumber = false;
    int32_t PagenumberptCol = 0;
    int32_t PagenumberptRow = 0;
    bool blYemaStartofmuluend = false;
};

// BookStyle.ini in the style folder.
QString GetBookStyleIniPath();

}  // namespace praxel
