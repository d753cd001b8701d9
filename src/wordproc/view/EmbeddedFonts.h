#pragma once
// Fonts a document carries in its package (word/fonts/*.odttf, listed in its font table):
// made readable again and added to the program's fonts, so that the document's own view
// draws them as its author saw them.

#include "wordproc/package/Package.h"

#include <QString>

#include <map>
#include <string>
#include <vector>

namespace praxel::wordproc::view {

// The font file an obfuscated embedded font hides: its first 32 bytes are XORed with the
// font key (a GUID, "{XXXXXXXX-XXXX-...}"). Empty when the key is not a GUID or the bytes
// are too short to be a font.
std::string DeobfuscatedFont(std::string bytes, const std::string& fontKey);

// The fonts a document embeds, added to the program's fonts while this object lives.
// Fonts that cannot be read are left out.
class EmbeddedFonts {
public:
    EmbeddedFonts(Package& package, const std::string& mainPart);
    ~EmbeddedFonts();
    EmbeddedFonts(const EmbeddedFonts&) = delete;
    EmbeddedFonts& operator=(const EmbeddedFonts&) = delete;

    // By the name the document uses, the family each font was added under.
    const std::map<QString, QString>& Families() const { return families_; }

private:
    std::map<QString, QString> families_;
    std::vector<int> ids_;
};

}  // namespace praxel::wordproc::view
