#pragma once
// The numbers the command layer and its callers share with the word processor: container
// states, protection types, built-in style ids, dialogs and the replacement bookmark marker.

#include "wordproc/model/DocumentPresenter.h"
#include "wordproc/model/Protection.h"
#include "wordproc/model/WindowState.h"

#include <QString>

#include <cstdint>

namespace praxel {

// The state of a document container. Operations test osEmpty, osRunning and osUIActive;
// a document counts as shown only when its container is osUIActive.
enum TOleState : int32_t {
    osEmpty = 0,
    osLoaded = 1,
    osRunning = 2,
    osOpen = 3,
    osInPlaceActive = 4,
    osUIActive = 5,
};

namespace word {

// The container's primary verb: activates the document in place.
inline constexpr int32_t kPrimaryVerb = -65536;

// Document protection types: the engine's, and the system's own kAny for any protection
// that is on (only as the type to lift).
namespace protection {
using wordproc::model::protection::kComments;
using wordproc::model::protection::kForms;
using wordproc::model::protection::kNone;
using wordproc::model::protection::kReadOnly;
using wordproc::model::protection::kRevisions;
inline constexpr int32_t kAny = -10;
}  // namespace protection

// Built-in style ids. A style argument below 0 names one of these; 0 keeps the document's
// own style.
namespace style {
inline constexpr int32_t kKeep = 0;
inline constexpr int32_t kHeading1 = -2;  // Heading 1 to 9: -2 to -10
inline constexpr int32_t kHeading9 = -10;
inline constexpr int32_t kToc1 = -20;  // TOC 1 to 9: -20 to -28
inline constexpr int32_t kToc9 = -28;
inline constexpr int32_t kHeader = -32;
inline constexpr int32_t kFooter = -33;
inline constexpr int32_t kTitle = -63;
inline constexpr int32_t kBodyText = -67;
inline constexpr int32_t kPlainText = -91;

constexpr int32_t Heading(int level) { return kHeading1 - (level - 1); }
constexpr int32_t Toc(int level) { return kToc1 - (level - 1); }
}  // namespace style

// The built-in dialogs shown by number, and Show's answer on OK (dialog::kOk).
namespace dialog = wordproc::model::dialog;

// Other word processor numbers the operations pass.
inline constexpr int32_t kPageFitBestFit = wordproc::model::WindowState::kPageFitBestFit;
inline constexpr int32_t kCollapseEnd = 0;
inline constexpr int32_t kEditorEveryone = -1;
inline constexpr int32_t kGoToLine = 3;
inline constexpr int32_t kGoToFirst = 1;
inline constexpr int32_t kHeaderFooterPrimary = 1;
inline constexpr int32_t kSectionBreakNextPage = 2;
// Range.Information: whether the range lies inside a table.
inline constexpr int32_t kWithinTable = 12;
// PageNumbers.Add: where the numbers stand in their header or footer.
inline constexpr int32_t kAlignPageNumberLeft = 0;
inline constexpr int32_t kAlignPageNumberCenter = 1;
inline constexpr int32_t kAlignPageNumberRight = 2;

// Between a replacement item's name and its positions in a replacement bookmark's name.
inline const QString kMacroBookmarkMarker = QStringLiteral("___KxBiaoShu_BookMark____");

}  // namespace word
}  // namespace praxel
