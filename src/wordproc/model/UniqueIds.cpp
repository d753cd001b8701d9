/*
 * Hands out new ids by counting up from the highest value found in the document. The methods that
 * give or look up ids call EnsureRead first; it gathers the part names in lower case and passes
 * the story parts to ReadPart, whose tree walk raises three counters and collects bookmark names.
 * From then on the counters and sets give the answers, though a part name is also checked against
 * the package. Gaps between ids stay unfilled.
 */
#include "wordproc/model/UniqueIds.h"

#include "wordproc/model/Document.h"
#include "wordproc/xml/Text.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace praxel::wordproc::model {

namespace {

constexpr std::uint32_t kParagraphIdLimit = 0x80000000u;

using xml::Lower;

}  // namespace

UniqueIds::UniqueIds(Document& document) : document_(document)
{
}

void UniqueIds::EnsureRead()
{
    if (read_)
        return;
    read_ = true;
    for (const std::string& name : document_.GetPackage().Names())
        partNames_.insert(Lower(name));
    // The parts whose content holds ids: the main part and its headers, footers, notes and
    // comments.
    for (const std::string& part : StoryParts(document_.GetPackage(), document_.MainPartName()))
        ReadPart(part, part == document_.MainPartName());
}

// Counters are only raised here, so the order in which parts are read makes no difference.
// mainText just keeps the main part's bookmark names out of otherBookmarks_; its ids count like
// those of the other parts.
void UniqueIds::ReadPart(const std::string& partName, bool mainText)
{
    Package& package = document_.GetPackage();
    if (!package.Has(partName))
        return;
    pugi::xml_node root;
    try {
        root = package.Xml(partName).document_element();
    } catch (const PackageError&) {
        return;  // a damaged part holds no ids anyone can use
    }
    struct Walker : pugi::xml_tree_walker {
        UniqueIds* ids;
        bool mainText;
        bool for_each(pugi::xml_node& node) override
        {
            if (node.type() != pugi::node_element)
                return true;
            const std::string_view local = xml::LocalName(node);
            if (local == "docPr") {
                ids->drawing_ = std::max(ids->drawing_, xml::Number<long long>(node.attribute("id").value()));
            } else if (local == "bookmarkStart" || local == "bookmarkEnd" || local == "permStart" || local == "permEnd") {
                // Bookmarks and permissions share marker_, so a new id for one kind cannot repeat
                // an id read from the other.
                for (pugi::xml_attribute attribute : node.attributes()) {
                    const std::string_view name = xml::LocalName(attribute);
                    if (name == "id")
                        ids->marker_ = std::max(ids->marker_, xml::Number<long long>(attribute.value()));
                    else if (!mainText && name == "name" && local == "bookmarkStart")
                        ids->otherBookmarks_.insert(QString::fromUtf8(attribute.value()).toCaseFolded());
                }
            } else if (local == "p") {
                for (pugi::xml_attribute attribute : node.attributes())
                    if (xml::LocalName(attribute) == "paraId") {
                        const long long value = xml::Number<long long>(attribute.value(), 0, 16);
                        // Zero and values from 80000000 up are passed over: one of the latter in
                        // paragraph_ would make NewParagraphId refuse every request.
                        if (value > 0 && value < kParagraphIdLimit)
                            ids->paragraph_ = std::max(ids->paragraph_, static_cast<std::uint32_t>(value));
                    }
            }
            return true;
        }
    } walker;
    walker.ids = this;
    walker.mainText = mainText;
    root.traverse(walker);
}

int UniqueIds::NewDrawingId()
{
    EnsureRead();
    return static_cast<int>(++drawing_);
}

std::string UniqueIds::NewParagraphId()
{
    EnsureRead();
    // Tested before the counter moves, so after 7FFFFFFF has been given or read, each later call
    // returns empty too.
    if (paragraph_ + 1 >= kParagraphIdLimit)
        return {};
    char text[9];
    std::snprintf(text, sizeof text, "%08X", ++paragraph_);
    return text;
}

int UniqueIds::NewMarkerId(int highestLive)
{
    EnsureRead();
    // With marker_ at 7 and highestLive at 12 the new id is 13; with highestLive at 3 it is 8.
    marker_ = std::max<long long>(marker_, highestLive) + 1;
    return static_cast<int>(marker_);
}

bool UniqueIds::HasOtherStoryBookmark(const QString& name)
{
    EnsureRead();
    return otherBookmarks_.contains(name.toCaseFolded());
}

void UniqueIds::AddOtherStoryBookmark(const QString& name)
{
    EnsureRead();
    otherBookmarks_.insert(name.toCaseFolded());
}

bool UniqueIds::PartNameUsed(const std::string& name)
{
    const std::string key = Lower(name);
    if (partNames_.contains(key))
        return true;
    // A name found only in the package is remembered, which spares the next lookup. Names are not
    // taken out of partNames_, so that of a removed part stays used.
    if (!document_.GetPackage().Has(name))
        return false;
    partNames_.insert(key);
    return true;
}

std::string UniqueIds::NewPartName(const std::string& like)
{
    EnsureRead();
    std::string name = like;
    if (PartNameUsed(name)) {
        // For a taken word/media/image7.png the folder is word/media/, the suffix .png and the
        // stem image, so the numbers are counted under the pattern word/media/image*.png.
        const size_t slash = like.rfind('/');
        const std::string folder = slash == std::string::npos ? std::string() : like.substr(0, slash + 1);
        const std::string file = like.substr(folder.size());
        const size_t dot = file.rfind('.');
        const std::string suffix = dot == std::string::npos ? std::string() : file.substr(dot);
        std::string stem = file.substr(0, file.size() - suffix.size());
        while (!stem.empty() && std::isdigit(static_cast<unsigned char>(stem.back())))
            stem.pop_back();
        // Counting on from the last number given to names of this pattern.
        int& number = nextPartNumber_.try_emplace(Lower(folder + stem + "*" + suffix), 1).first->second;
        // The number moves on even when the name is taken, so a later call with this pattern does
        // not try the same names again.
        do
            name = folder + stem + std::to_string(number++) + suffix;
        while (PartNameUsed(name));
    }
    // Recorded at once: a second call made before the caller adds its part must get a different
    // name.
    partNames_.insert(Lower(name));
    return name;
}

}  // namespace praxel::wordproc::model
