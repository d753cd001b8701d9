/*
 * Puts a module of Basic functions into the library container of the running office and calls them
 * there by name, so that the loops over bookmarks, contents and lines run inside the office
 * instead of across the bridge. InstallScripts has to have run in an office before RunScript can
 * find anything there; the library and module names are all that ties the two together, and no
 * state is kept on this side. RunScript hands the arguments over and gives back what the Basic
 * function returned. UNO exceptions from either pass through to the caller.
 */
#include "office/UnoScripts.h"

#include <com/sun/star/container/XNameContainer.hpp>
#include <com/sun/star/lang/XMultiComponentFactory.hpp>
#include <com/sun/star/script/XLibraryContainer.hpp>
#include <com/sun/star/script/provider/XScript.hpp>
#include <com/sun/star/script/provider/XScriptProvider.hpp>

namespace praxel::office::uno {

namespace {

using css::uno::Any;
using css::uno::Reference;
using css::uno::Sequence;
using css::uno::UNO_QUERY_THROW;
using rtl::OUString;

// Both names are used twice, to store the source and to build the address it is called by, so a
// change here reaches both. They go through createFromAscii and so must stay plain ASCII.
constexpr const char* kLibrary = "Praxel";
constexpr const char* kModule = "Layout";

// Page marks are bookmarks holding only a page-number field. Each function takes what the
// caller would otherwise walk call by call: the bookmarks' names, or a contents' lines.
constexpr const char* kSource = R"(Option Explicit

' The text each named bookmark holds, "" for a name the document lacks: a page mark's page
' number once the document is laid out.
Function MarkTexts(document As Object, names As Variant) As Variant
    Dim bookmarks As Object, cursor As Object, mark As Object
    Dim texts(UBound(names)) As String
    Dim i As Long
    bookmarks = document.getBookmarks()
    cursor = LastPageCursor(document)
    For i = 0 To UBound(names)
        If names(i) <> "" Then
            If bookmarks.hasByName(names(i)) Then
                mark = bookmarks.getByName(names(i)).getAnchor()
                texts(i) = mark.getString()
                ' A field the layout left for later still reads 0 or nothing.
                If texts(i) = "" Or texts(i) = "0" Then texts(i) = FormattedText(mark, cursor)
            End If
        End If
    Next
    MarkTexts = texts
End Function

' Where each contents of the document ends on the laid-out pages, "page y" of its last
' line's end; nothing when some end cannot be reached (a contents the view cannot show).
' While no end moves, a change inside the contents moved no text after them.
Function ContentsEnds(document As Object) As Variant
    Dim indexes As Object, cursor As Object
    Dim none() As String
    Dim i As Long
    ContentsEnds = none
    indexes = document.getDocumentIndexes()
    cursor = LastPageCursor(document)
    If IsNull(cursor) Or indexes.getCount() = 0 Then Exit Function
    Dim ends(indexes.getCount() - 1) As String
    On Error GoTo Unreached
    For i = 0 To indexes.getCount() - 1
        cursor.gotoRange(indexes.getByIndex(i).getAnchor().getEnd(), False)
        ends(i) = cursor.getPage() & " " & cursor.getPosition().Y
    Next
    ContentsEnds = ends
Unreached:
End Function

' The view's cursor, taken to the last page: that lays out every page. Nothing for a
' document without a view.
Function LastPageCursor(document As Object) As Object
    Dim controller As Object, cursor As Object
    controller = document.getCurrentController()
    If IsNull(controller) Then Exit Function
    cursor = controller.getViewCursor()
    cursor.jumpToLastPage()
    LastPageCursor = cursor
End Function

' The text of a mark once its paragraph is formatted: taking the view's cursor to it does.
Function FormattedText(mark As Object, cursor As Object) As String
    If Not IsNull(cursor) Then TakeCursorTo(cursor, mark)
    FormattedText = mark.getString()
End Function

' A place the view cannot show (hidden text) is left as it is.
Sub TakeCursorTo(cursor As Object, mark As Object)
    On Error Resume Next
    cursor.gotoRange(mark, False)
End Sub

' Empties each named bookmark; False when one could not be emptied.
Function EmptyMarks(document As Object, names As Variant) As Boolean
    Dim bookmarks As Object
    Dim i As Long
    bookmarks = document.getBookmarks()
    EmptyMarks = True
    For i = 0 To UBound(names)
        If names(i) <> "" Then
            If bookmarks.hasByName(names(i)) Then
                If Not Emptied(bookmarks.getByName(names(i)).getAnchor()) Then EmptyMarks = False
            End If
        End If
    Next
End Function

Function Emptied(mark As Object) As Boolean
    On Error GoTo Refused
    mark.setString("")
    Emptied = True
Refused:
End Function

' Puts numbers(k) in place of the last cuts(k) characters of line lines(k) of the contents
' at anchor (its lines counted from 0, lines in increasing order); False when the text
' ends before. (A line past the contents' end is a paragraph of the text after it.)
Function SetEntryNumbers(anchor As Object, lines As Variant, cuts As Variant, numbers As Variant) As Boolean
    Dim cursor As Object
    Dim k As Long, current As Long
    cursor = anchor.getText().createTextCursorByRange(anchor.getStart())
    For k = 0 To UBound(lines)
        Do While current < lines(k)
            If Not cursor.gotoNextParagraph(False) Then Exit Function
            current = current + 1
        Loop
        cursor.gotoEndOfParagraph(False)
        cursor.goLeft(cuts(k), True)
        cursor.setString(numbers(k))
    Next
    SetEntryNumbers = True
End Function
)";

}  // namespace

// Can be run again on an office that already has the library: each step looks at what is there
// first, and the module ends up holding this program's source. The context must be the office's
// own, since its service manager decides which process the library lands in.
void InstallScripts(const Reference<css::uno::XComponentContext>& office)
{
    // UNO_QUERY_THROW turns a missing service or interface into an exception here, rather than a
    // null reference used further down.
    Reference<css::script::XLibraryContainer> libraries(
        office->getServiceManager()->createInstanceWithContext("com.sun.star.script.ApplicationScriptLibraryContainer", office),
        UNO_QUERY_THROW);
    const OUString library = OUString::createFromAscii(kLibrary);
    // createLibrary raises an exception for a name already taken, hence the check.
    if (!libraries->hasByName(library))
        libraries->createLibrary(library);
    // A library that exists may still be unloaded, and its modules can be reached only once it is
    // loaded.
    libraries->loadLibrary(library);
    Reference<css::container::XNameContainer> modules(libraries->getByName(library), UNO_QUERY_THROW);
    const OUString module = OUString::createFromAscii(kModule);
    // createFromAscii takes 7-bit text only, so the Basic source, its comments included, must have
    // no accented letters or typographic quotes.
    const Any source(OUString::createFromAscii(kSource));
    // Replacing raises an exception when the module is absent and inserting when it is present, so
    // the case has to be told apart. Replacing also means that source left by an earlier run gives
    // way to the current one.
    if (modules->hasByName(module))
        modules->replaceByName(module, source);
    else
        modules->insertByName(module, source);
}

// The document supplies the script provider but is not passed on by itself: a function that works
// on it, such as MarkTexts, needs it as the first of the arguments, in the order the Basic
// function declares them. For SetEntryNumbers, lines {0, 2}, cuts {1, 2} and numbers {"3", "10"}
// replace the last character of the first line with 3 and the last two of the third with 10. The
// result's type depends on the function, for example a Boolean from EmptyMarks, so the caller must
// extract it accordingly.
Any RunScript(const Reference<css::script::provider::XScriptProviderSupplier>& document, const char* function,
              const Sequence<Any>& arguments)
{
    // For MarkTexts this gives
    // vnd.sun.star.script:Praxel.Layout.MarkTexts?language=Basic&location=application. The
    // location makes the office look in its own libraries, where InstallScripts put the module,
    // and not in those stored in the document.
    const OUString uri = "vnd.sun.star.script:" + OUString::createFromAscii(kLibrary) + "." +
                         OUString::createFromAscii(kModule) + "." + OUString::createFromAscii(function) +
                         "?language=Basic&location=application";
    const Reference<css::script::provider::XScript> script = document->getScriptProvider()->getScript(uri);
    // invoke requires these two for parameters the script changed; they are dropped, so a Basic
    // function can report back only through its return value.
    Sequence<sal_Int16> outIndexes;
    Sequence<Any> outValues;
    return script->invoke(arguments, outIndexes, outValues);
}

}  // namespace praxel::office::uno
