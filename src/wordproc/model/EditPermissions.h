#pragma once
// What a protected document lets its users change: the kind of protection the document
// enforces (w:documentProtection in its settings) and the spans of the main text that stay
// editable under it (ranges everyone may edit; the results of form text fields).

#include "wordproc/model/Story.h"
#include "wordproc/package/Package.h"

#include <vector>

namespace praxel::wordproc::model {

enum class ProtectionKind { None, ReadOnly, Comments, TrackedChanges, Forms };

struct Span {
    int start = 0;
    int end = 0;
};

// The protection the document enforces; None when it sets none or does not enforce it.
ProtectionKind EnforcedProtection(Package& package, const std::string& mainPart);

// The spans between w:permStart and w:permEnd pairs open to everyone (w:edGrp="everyone").
std::vector<Span> EveryoneEditableSpans(Story& story);

// The results of form text fields (between the separator and the end of a FORMTEXT field).
std::vector<Span> FormFieldSpans(Story& story);

// Whether changing start..end (an insertion when equal) keeps within one of spans.
bool WithinOneSpan(const std::vector<Span>& spans, int start, int end);

}  // namespace praxel::wordproc::model
