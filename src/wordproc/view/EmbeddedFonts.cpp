/*
 * Makes the fonts packed in a document available to Qt for as long as one object lives. The
 * constructor follows the main part to its font table, resolves each embed relationship to a part,
 * undoes the XOR on that part's first bytes and registers the result. The ids Qt hands back are
 * kept for the destructor to unregister, while families_ ties the document's font name to the name
 * Qt loaded it under. A font that fails a check is skipped, and an exception ends the loading with
 * what was registered so far.
 */
#include "wordproc/view/EmbeddedFonts.h"

#include "wordproc/package/Relationships.h"
#include "wordproc/xml/Text.h"

#include <QFontDatabase>
#include <QGuiApplication>

#include <array>
#include <optional>

namespace praxel::wordproc::view {

namespace {

constexpr size_t kObfuscatedBytes = 32;

// The GUID's 16 bytes, last one first, as the obfuscation uses them.
std::optional<std::array<unsigned char, 16>> KeyBytes(const std::string& fontKey)
{
    std::string hex;
    for (char c : fontKey)
        if (c != '{' && c != '}' && c != '-')
            hex += c;
    // A usual GUID has 32 hex digits left once its braces and dashes are gone.
    if (hex.size() != 32)
        return std::nullopt;
    std::array<unsigned char, 16> key{};
    for (size_t i = 0; i < 16; ++i) {
        bool ok = false;
        // Digit pairs are taken from the end: i = 0 reads characters 30 and 31, i = 15 reads 0 and
        // 1.
        const int value = QByteArray::fromStdString(hex.substr(30 - 2 * i, 2)).toInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        key[i] = static_cast<unsigned char>(value);
    }
    return key;
}

}  // namespace

std::string DeobfuscatedFont(std::string bytes, const std::string& fontKey)
{
    const auto key = KeyBytes(fontKey);
    if (!key || bytes.size() < kObfuscatedBytes)
        return {};
    // The 16 key bytes go round twice, so byte 17 is XORed with key[1].
    for (size_t i = 0; i < kObfuscatedBytes; ++i)
        bytes[i] = static_cast<char>(static_cast<unsigned char>(bytes[i]) ^ (*key)[i % 16]);
    return bytes;
}

EmbeddedFonts::EmbeddedFonts(Package& package, const std::string& mainPart)
{
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance()))
        return;  // no font database without a GUI application
    try {
        const auto table = Relationships(package, mainPart).TargetPartOfType(reltype::kFontTable);
        if (!table || !package.Has(*table))
            return;
        const Relationships fontFiles(package, *table);
        for (pugi::xml_node font : package.Xml(*table).document_element().children()) {
            if (xml::LocalName(font) != "font")
                continue;
            const QString name = QString::fromUtf8(xml::AttributeByLocal(font, "name").value());
            for (pugi::xml_node embedded : font.children()) {
                // The first face that loads wins: once the name is in families_, the font's other
                // embed elements are passed over. A face that fails leaves the name free for the
                // next one.
                if (!xml::LocalName(embedded).starts_with("embed") || name.isEmpty() || families_.contains(name))
                    continue;
                const auto relationship = fontFiles.FindById(xml::AttributeByLocal(embedded, "id").value());
                if (!relationship || relationship->external)
                    continue;
                const std::string part = Relationships::ResolveTarget(*table, relationship->target);
                if (!package.Has(part))
                    continue;
                const std::string bytes =
                    DeobfuscatedFont(package.Bytes(part), xml::AttributeByLocal(embedded, "fontKey").value());
                const int id = QFontDatabase::addApplicationFontFromData(QByteArray::fromStdString(bytes));
                if (id < 0)
                    continue;
                // Stored before the families are looked up, so that the destructor removes the
                // font even when Qt names no family for it.
                ids_.push_back(id);
                const QStringList loaded = QFontDatabase::applicationFontFamilies(id);
                if (!loaded.isEmpty())
                    families_[name] = loaded.front();
            }
        }
    } catch (const std::exception&) {
        // A damaged font table: the document shows in the installed faces.
    }
}

EmbeddedFonts::~EmbeddedFonts()
{
    for (int id : ids_)
        QFontDatabase::removeApplicationFont(id);
}

}  // namespace praxel::wordproc::view
