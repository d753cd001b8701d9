#pragma once
// Document protection (w:documentProtection in the settings part) with the word processor's
// password hash, the ranges everyone may edit in a protected document (w:permStart and
// w:permEnd pairs with w:edGrp="everyone"), and what an editor may change under it.

#include "wordproc/EngineError.h"
#include "wordproc/model/Story.h"

#include <QByteArray>
#include <QCryptographicHash>
#include <QString>

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <vector>

namespace praxel::wordproc::model {

class Document;

// The word processor's protection types.
namespace protection {
inline constexpr int kNone = -1;
inline constexpr int kRevisions = 0;
inline constexpr int kComments = 1;
inline constexpr int kForms = 2;
inline constexpr int kReadOnly = 3;
}  // namespace protection

// What the protection a document enforces leaves its users to change.
enum class ProtectionKind { None, ReadOnly, Comments, TrackedChanges, Forms };

struct Span {
    int start = 0;
    int end = 0;
};

// A protection change the document refuses: already protected, not the password ...
class ProtectionError : public EngineError {
public:
    using EngineError::EngineError;
};

int ProtectionType(Document& document);

// Protects the document (type 0 to 3; kNone leaves it unprotected). A non-empty password
// is stored only as its salted hash. Raises ProtectionError when it is already protected.
void Protect(Document& document, int type, const QString& password);

// Removes the protection; nothing happens when there is none. A protection with a password
// goes only with that password (none given counts as the empty one); otherwise raises
// ProtectionError and leaves it.
void Unprotect(Document& document, const std::optional<QString>& password);

// The 32-bit key of the word processor's legacy password verifier (the password cut to 15
// characters, one byte per character); 0 for the empty password.
std::uint32_t LegacyPasswordKey(const QString& password);
// The stored hash: the key, bytes reversed, as eight hex digits in UTF-16LE, hashed after
// the salt, then rehashed spinCount times with the iteration number appended.
QByteArray ProtectionHash(const QString& password, const QByteArray& salt, int spinCount,
                          QCryptographicHash::Algorithm algorithm);

struct EditableRange {
    std::string id;
    int start = 0;
    int end = 0;
};

// The ranges of the story everyone may edit, in the order of their starts.
std::vector<EditableRange> EditableRanges(Story& story);
// Lets everyone edit start to end of the story; answers the new range's id.
std::string AddEditableRange(Document& document, Story& story, int start, int end);
// Removes the range's markers (its text stays); answers whether there was such a range.
bool DeleteEditableRange(Document& document, Story& story, const std::string& id);
// Removes every range everyone may edit from the main text; answers how many went.
int DeleteAllEditableRanges(Document& document);

// The protection the document enforces; None when it sets none or does not enforce it.
ProtectionKind EnforcedProtection(Document& document);
// The spans of ranges everyone may edit that have an end, in the order of their starts.
std::vector<Span> EveryoneEditableSpans(Story& story);
// The results of form text fields (between the separator and the end of a FORMTEXT field).
std::vector<Span> FormFieldSpans(Story& story);
// Whether changing start..end (an insertion when equal) keeps within one of spans.
bool WithinOneSpan(const std::vector<Span>& spans, int start, int end);

// The spans of the story that the document's protection leaves open to change: ranges
// everyone may edit under read-only or comments protection, form text fields' results under
// forms protection; nothing under tracked-changes protection, whose changes the engine does
// not record. Meaningless without protection (everything may change then).
std::vector<Span> OpenSpans(ProtectionKind protection, Story& story);
// Raises ProtectionError unless the document's protection lets start..end of the story
// change (an insertion when equal); an unprotected document, or one whose protection
// cannot be read (ProtectionType raises), lets everything change.
void RequireChangeable(Document& document, Story& story, int start, int end);

}  // namespace praxel::wordproc::model
