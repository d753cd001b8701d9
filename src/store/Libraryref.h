#pragma once

// A reference to a library that turns null when the library goes, so that a
// copy buffer or a document's data kept past its library never reaches a
// destroyed one. It stands in for a plain pointer.

#include <memory>

namespace praxel {

class TWordDocumentDbc;

class TLibraryRef {
public:
    TLibraryRef() = default;
    TLibraryRef(TWordDocumentDbc* library) { *this = library; }  // NOLINT: stands in for a plain pointer
    TLibraryRef& operator=(TWordDocumentDbc* library);

    operator TWordDocumentDbc*() const { return Get(); }  // NOLINT
    TWordDocumentDbc* operator->() const { return Get(); }
    TWordDocumentDbc* Get() const;

private:
    std::weak_ptr<TWordDocumentDbc* const> library_;
};

}  // namespace praxel
