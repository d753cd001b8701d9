/*
 * Opens a file as a document, hands out its stories, styles and ids, and keeps saved state, undo
 * and part stories in step with the package. Open tries the added foreign readers first, then
 * loads a package and passes it to FromPackage, which binds the main story. Edits come back
 * through StoryEdited, which marks the document changed and records them for undo. When undo gives
 * parts back, PartsRestored binds the existing Story objects to the new XML, so references to them
 * stay good.
 */
#include "wordproc/model/Document.h"

#include "wordproc/model/RunJoining.h"
#include "wordproc/model/Styles.h"
#include "wordproc/model/UniqueIds.h"
#include "wordproc/package/Relationships.h"

#include <QFileInfo>

#include <algorithm>
#include <utility>

namespace praxel::wordproc::model {

namespace {

// The main part is found through the package's own relationships (source ""), so its name and
// folder may be anything.
std::string MainPartOf(Package& package)
{
    const Relationships relationships(package, "");
    if (const auto target = relationships.TargetPartOfType(reltype::kOfficeDocument))
        return *target;
    throw DocumentError("文档包中没有文字处理文档。");
}

// A local static is made on first call, so a reader can be added during static initialisation of
// another source file, whatever the order.
std::vector<ForeignReader>& ForeignReaders()
{
    static std::vector<ForeignReader> readers;
    return readers;
}

std::string DamageNotice(const Package::DamagedPart& part)
{
    if (part.kept)
        return "部件 " + part.name + " 已损坏（数据与它的校验和不符）：按读到的内容保留，保存时照此写出。";
    return "部件 " + part.name + " 已损坏，不能读取：显示的文档中没有它，保存时也不写出它。";
}

}  // namespace

// Readers are asked in the order they were added, and the first that recognises a file gets it.
void Document::AddForeignReader(ForeignReader reader)
{
    ForeignReaders().push_back(reader);
}

// Leaves main_ null; FromPackage fills it before a caller sees the document.
Document::Document(Package package) : package_(std::move(package))
{
}

// Defined here because the unique_ptr members need Styles and UniqueIds complete to delete them;
// the header only declares them.
Document::~Document() = default;

std::shared_ptr<Document> Document::Open(const QString& path)
{
    // isFile is also false for a folder, which therefore gets the same message.
    if (!QFileInfo(path).isFile())
        throw DocumentError("文件 " + path.toStdString() + " 不存在。");
    for (const ForeignReader& reader : ForeignReaders())
        if (reader.recognises(path))
            return reader.open(path);
    // Only a PackageError gains the path here; a DocumentError from FromPackage, or an error of a
    // foreign reader, passes on as raised.
    try {
        return FromPackage(Package::Load(path));
    } catch (const PackageError& error) {
        throw PackageError(path.toStdString() + ": " + error.what());  // which file
    }
}

std::shared_ptr<Document> Document::FromPackage(Package package)
{
    // The constructor is private, so make_shared cannot reach it.
    std::shared_ptr<Document> document(new Document(std::move(package)));
    for (const Package::DamagedPart& part : document->package_.DamagedParts())
        document->notices_.push_back(DamageNotice(part));
    document->mainPart_ = MainPartOf(document->package_);
    pugi::xml_node root = document->package_.Xml(document->mainPart_).document_element();
    const xml::WordXml names(root);
    pugi::xml_node body = names.Child(root, "body");
    if (!names.Is(root, "document") || !body)
        throw DocumentError("文档部件 " + document->mainPart_ + " 中没有正文。");
    document->main_ = std::make_unique<Story>(body);
    Story& main = *document->main_;
    if (main.UnitCount() == 0 || main.Unit(main.UnitCount() - 1).kind != StoryUnit::Kind::Paragraph) {
        // A story always ends in a paragraph (its final mark); give it one.
        names.InsertBefore(body, names.Child(body, "sectPr"), "p");
        // The paragraph went straight into the XML, so the story must count its units again.
        main.Reindex();
    }
    // Set after the repair, so that nothing done while opening marks the document changed or
    // enters the undo list.
    main.SetListener(document.get());
    return document;
}

Story& Document::PartStory(const std::string& partName)
{
    auto found = partStories_.find(partName);
    // A bound story is returned as it is, and so is an unbound one while its part is absent from
    // the package.
    if (found != partStories_.end() && (found->second->Root() || !package_.Has(partName)))
        return *found->second;
    if (found != partStories_.end()) {
        // Its part was taken away by an undo and is back under the same name.
        found->second->Rebind(package_.Xml(partName).document_element());
        return *found->second;
    }
    auto story = std::make_unique<Story>(package_.Xml(partName).document_element());
    story->SetListener(this);
    Story& result = *story;
    partStories_.emplace(partName, std::move(story));
    return result;
}

void Document::RetirePartStory(const std::string& partName)
{
    auto found = partStories_.find(partName);
    if (found == partStories_.end())
        return;
    // Bound to no XML, the story reads as empty and every edit of it raises.
    found->second->Rebind(pugi::xml_node());
    // The story is moved out before the erase, which would otherwise destroy it. One name can
    // stand here several times, the latest last.
    retiredStories_.emplace_back(partName, std::move(found->second));
    partStories_.erase(found);
}

Styles& Document::GetStyles()
{
    // PartsRestored drops the styles, so a reference from here must not be kept across an undo.
    if (!styles_)
        styles_ = std::make_unique<Styles>(package_, mainPart_);
    return *styles_;
}

UniqueIds& Document::Ids()
{
    if (!ids_)
        ids_ = std::make_unique<UniqueIds>(*this);
    return *ids_;
}

void Document::SaveAs(const QString& path)
{
    // Joining must come before saved_ is set, since it does nothing on a saved document. If Save
    // throws, saved_ is not touched and the changes still count as unsaved.
    JoinRunsLeftByEdits();
    package_.Save(path);
    saved_ = true;
}

void Document::JoinRunsLeftByEdits()
{
    if (saved_)
        return;
    JoinAlikeRuns(main_->Names(), main_->Root());
    for (const auto& [name, story] : partStories_)
        JoinAlikeRuns(story->Names(), story->Root());
}

std::vector<std::string> Document::TakeNotices()
{
    return std::exchange(notices_, {});
}

void Document::AddNotices(const std::vector<std::string>& notices)
{
    notices_.insert(notices_.end(), notices.begin(), notices.end());
}

void Document::Changed()
{
    saved_ = false;
    // The lock keeps the presenter alive during the call, even if its view lets go of it
    // meanwhile.
    if (const std::shared_ptr<DocumentPresenter> presenter = presenter_.lock())
        presenter->ContentChanged();
}

void Document::StoryEdited(Story& story, const StoryRegion& region, std::unique_ptr<pugi::xml_document> before)
{
    // Comes first, so that an edit which leaves by the early return below still counts as a
    // change.
    Changed();
    // A part whose stories were made while its changes are recorded as a whole (a header
    // made by the same step) is given back whole by undo.
    for (const auto& [name, partStory] : partStories_)
        if (partStory.get() == &story && package_.Journals(name))
            return;
    if (before)
        undo_.AddStoryChange(story, region, std::move(before));
    else
        undo_.Clear();  // the steps recorded no longer fit the story
}

std::set<std::string> Document::StoryPartNames() const
{
    std::set<std::string> names{mainPart_};
    for (const auto& entry : partStories_)
        names.insert(entry.first);
    return names;
}

void Document::PartsRestored(const std::vector<std::string>& partNames)
{
    // The styles were read from the package and may be stale; the next GetStyles reads them again.
    styles_.reset();
    for (const std::string& name : partNames) {
        auto story = partStories_.find(name);
        // Searched from the back: if a name was retired twice, the story retired last returns.
        if (story == partStories_.end() && package_.Has(name)) {
            // A part given back by undo gets back the story last retired with it, which
            // the steps recorded before refer to.
            const auto retired = std::find_if(retiredStories_.rbegin(), retiredStories_.rend(),
                                              [&](const auto& entry) { return entry.first == name; });
            if (retired == retiredStories_.rend())
                continue;
            story = partStories_.emplace(name, std::move(retired->second)).first;
            // base() of a reverse iterator points one past its element, hence the step: for index
            // 2 of 3, base() is 3 and next(...).base() is 2.
            retiredStories_.erase(std::next(retired).base());
        }
        // A part now gone leaves its story in the map, bound to nothing, ready to be bound again
        // if the part returns.
        if (story != partStories_.end())
            story->second->Rebind(package_.Has(name) ? package_.Xml(name).document_element() : pugi::xml_node());
    }
}

void Document::SetSelection(int start, int end)
{
    // With length 10, (12, 5) becomes (10, 10) and (4, 2) becomes (4, 4): the end never lies
    // before the start.
    const int length = main_->Length();
    selectionStart_ = std::clamp(start, 0, length);
    selectionEnd_ = std::clamp(end, selectionStart_, length);
}

std::vector<std::string> StoryParts(Package& package, const std::string& mainPart)
{
    std::vector<std::string> parts{mainPart};
    for (const Relationship& relationship : Relationships(package, mainPart).All()) {
        if (relationship.external)
            continue;
        // Only the ending is compared, because the transitional and strict forms of the format use
        // different prefixes for the same relationship types.
        for (const char* ending : {"/header", "/footer", "/footnotes", "/endnotes", "/comments"}) {
            if (relationship.type.ends_with(ending)) {
                parts.push_back(Relationships::ResolveTarget(mainPart, relationship.target));
                break;
            }
        }
    }
    // Runs last and over the whole list, so the main part too is dropped if the package does not
    // hold it.
    std::erase_if(parts, [&package](const std::string& part) { return !package.Has(part); });
    return parts;
}

}  // namespace praxel::wordproc::model
