/*
 * Follows a library through a weak pointer to its lifetime token, so Get() yields null once that
 * token is gone.
 */
#include "store/Libraryref.h"

#include "store/Worddocdbc.h"

namespace praxel {

TLibraryRef& TLibraryRef::operator=(TWordDocumentDbc* library)
{
    library_ = library ? library->Lifetime() : std::weak_ptr<TWordDocumentDbc* const>();
    return *this;
}

TWordDocumentDbc* TLibraryRef::Get() const
{
    const std::shared_ptr<TWordDocumentDbc* const> library = library_.lock();
    return library ? *library : nullptr;
}

}  // namespace praxel
