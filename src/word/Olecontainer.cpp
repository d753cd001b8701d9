#include "word/Olecontainer.h"

#include "wordproc/automation/Objects.h"
#include "wordproc/view/DocumentView.h"

#include <QPointer>
#include <QVBoxLayout>

namespace praxel {

namespace {

// The document's presenter while its container is active in place but has not built its
// view: a built-in dialog builds the view and is shown over it. The window state needs no
// following until then, as the view reads it when it is built.
class PendingViewPresenter : public wordproc::model::DocumentPresenter {
public:
    explicit PendingViewPresenter(TOleContainer& container) : container_(&container) {}
    int Show(int dialogId) override
    {
        auto* view = container_ ? qobject_cast<wordproc::view::DocumentView*>(container_->View()) : nullptr;
        return view ? view->ShowDialog(dialogId) : kCancel;
    }

private:
    QPointer<TOleContainer> container_;
};

}  // namespace

TOleContainer::TOleContainer(QWidget* parent) : QWidget(parent)
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
}

TOleContainer::~TOleContainer() = default;

void TOleContainer::CreateObjectFromFile(const QString& path, bool /*iconic: always shown as content*/)
{
    AutomationValue loaded;
    try {
        loaded = wordproc::automation::OpenDocument(path);
    } catch (const AutomationError& error) {
        // The engine names what is wrong with the file itself.
        throw TOleFileError(error.Message());
    } catch (const std::exception& error) {
        throw AutomationError(QString::fromUtf8(error.what()));
    }
    DestroyObject();
    document_ = loaded;
    state_ = osLoaded;
}

void TOleContainer::CreateObjectFromDocument(const AutomationValue& document)
{
    if (!wordproc::automation::ModelOf(document))
        throw AutomationError(QStringLiteral("CreateObjectFromDocument: the value is no document."));
    DestroyObject();
    document_ = document;
    state_ = osLoaded;
}

void TOleContainer::RequireObject(const char* operation) const
{
    if (state_ == osEmpty)
        throw AutomationError(QStringLiteral("%1: the container holds no document.").arg(QLatin1String(operation)));
}

void TOleContainer::Run()
{
    RequireObject("Run");
    if (state_ < osRunning)
        state_ = osRunning;
}

void TOleContainer::DoVerb(int32_t verb)
{
    RequireObject("DoVerb");
    if (verb != word::kPrimaryVerb)
        throw AutomationError(QStringLiteral("DoVerb: verb %1 is not supported.").arg(verb));
    if (state_ == osUIActive)
        return;
    state_ = osUIActive;
    if (isVisible())
        BuildView();
    else
        AwaitView();
}

void TOleContainer::Close()
{
    if (state_ == osEmpty)
        return;
    DropView();
    state_ = osLoaded;
}

void TOleContainer::DestroyObject()
{
    DropView();
    document_ = AutomationValue();
    state_ = osEmpty;
}

void TOleContainer::UpdateObject()
{
    RequireObject("UpdateObject");
}

void TOleContainer::SetVisible(bool visible)
{
    visible_ = visible;
    if (parentWidget())
        setVisible(visible);
}

AutomationValue TOleContainer::OleObject() const
{
    RequireObject("OleObject");
    return document_;
}

std::shared_ptr<wordproc::model::Document> TOleContainer::Document() const
{
    return wordproc::automation::ModelOf(document_);
}

QWidget* TOleContainer::View()
{
    if (!view_ && state_ == osUIActive)
        BuildView();
    // The view follows changes made through the engine once they are done; whoever asks
    // for it before then gets it showing what the document holds now.
    if (auto* view = qobject_cast<wordproc::view::DocumentView*>(view_))
        view->FollowDocument();
    return view_;
}

void TOleContainer::showEvent(QShowEvent* event)
{
    QWidget::showEvent(event);
    View();
}

void TOleContainer::AwaitView()
{
    pendingPresenter_ = std::make_shared<PendingViewPresenter>(*this);
    Document()->SetPresenter(pendingPresenter_);
}

void TOleContainer::BuildView()
{
    // The view installs its own presenter on the document.
    auto* view = new wordproc::view::DocumentView(Document(), this);
    connect(&view->Editor(), &wordproc::view::DocumentEditor::SaveRequested, this, &TOleContainer::SaveRequested);
    view_ = view;
    pendingPresenter_.reset();
    layout()->addWidget(view_);
}

void TOleContainer::DropView()
{
    pendingPresenter_.reset();
    if (!view_)
        return;
    layout()->removeWidget(view_);
    delete view_;
    view_ = nullptr;
}

}  // namespace praxel
