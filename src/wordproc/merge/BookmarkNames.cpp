/*
 * Finds free names for clashing bookmarks or properties and puts them into field instructions.
 * RenameClashingBookmarks makes the map, keyed by case-folded source name, and the other functions
 * look names up in it. Both field renamers go through RenameToken, which splits the instruction
 * into tokens, has a finder pick the one holding the name and replaces just that stretch, so
 * switches and spacing stay as written. An empty result tells the caller to leave the instruction
 * alone.
 */
#include "wordproc/merge/BookmarkNames.h"


#include <functional>
#include <vector>

namespace praxel::wordproc::merge {

namespace {

struct Token {
    // An offset into the instruction, which lets RenameToken replace the name in place.
    qsizetype start = 0;   // where the token's text starts (inside quotes for quoted ones)
    qsizetype length = 0;
    QString text;
};

std::vector<Token> Tokens(const QString& instruction)
{
    std::vector<Token> tokens;
    qsizetype i = 0;
    const qsizetype n = instruction.size();
    while (i < n) {
        while (i < n && instruction[i].isSpace())
            ++i;
        if (i >= n)
            break;
        Token token;
        // A quoted token may hold spaces: REF "my mark" \h gives REF, my mark and \h. Its quotes
        // lie outside start and length, so they survive a replacement. Without a closing quote the
        // token runs to the end.
        if (instruction[i] == '"') {
            token.start = ++i;
            while (i < n && instruction[i] != '"')
                ++i;
            token.length = i - token.start;
            ++i;
        } else {
            token.start = i;
            while (i < n && !instruction[i].isSpace())
                ++i;
            token.length = i - token.start;
        }
        token.text = instruction.mid(token.start, token.length);
        tokens.push_back(token);
    }
    return tokens;
}

// The index of the token naming the bookmark a field refers to, or -1.
int BookmarkToken(const std::vector<Token>& tokens)
{
    if (tokens.empty())
        return -1;
    const QString field = tokens[0].text.toUpper();
    if ((field == "REF" || field == "PAGEREF" || field == "NOTEREF") && tokens.size() > 1)
        return 1;
    // The name is the token after the switch: in HYPERLINK "a.htm" \l "mark" the switch is token 2
    // and the result 3. The bound i + 1 keeps a switch that ends the instruction from giving an
    // index past the tokens.
    if (field == "HYPERLINK")
        for (size_t i = 1; i + 1 < tokens.size(); ++i)
            if (tokens[i].text.compare("\\l", Qt::CaseInsensitive) == 0)
                return static_cast<int>(i + 1);
    return -1;
}

// The index of the token naming the property a DOCPROPERTY field shows, or -1.
int PropertyToken(const std::vector<Token>& tokens)
{
    return tokens.size() > 1 && tokens[0].text.compare("DOCPROPERTY", Qt::CaseInsensitive) == 0 ? 1 : -1;
}

// The instruction with the name its token at index (found by tokenIndex) holds renamed.
std::optional<std::string> RenameToken(const std::string& instruction, const BookmarkRenames& renames,
                                       int (*tokenIndex)(const std::vector<Token>&))
{
    if (renames.empty())
        return std::nullopt;
    QString text = QString::fromUtf8(instruction.c_str());
    const std::vector<Token> tokens = Tokens(text);
    const int index = tokenIndex(tokens);
    if (index < 0)
        return std::nullopt;
    const std::optional<QString> renamed = RenamedBookmark(renames, tokens[index].text);
    if (!renamed)
        return std::nullopt;
    // The offsets were taken from this same QString; they would not fit the UTF-8 bytes of
    // instruction.
    text.replace(tokens[index].start, tokens[index].length, *renamed);
    return text.toStdString();
}

}  // namespace

BookmarkRenames RenameClashingBookmarks(const std::set<QString>& sourceNames,
                                        const std::function<bool(const QString&)>& taken, int maxLength)
{
    // Holds all the source's names from the start, so a new name cannot meet one that comes later
    // in the loop.
    std::set<QString> used;  // case-folded
    for (const QString& name : sourceNames)
        used.insert(name.toCaseFolded());
    BookmarkRenames renames;
    for (const QString& name : sourceNames) {
        if (!taken(name))
            continue;
        for (int number = 2;; ++number) {
            const QString suffix = "_" + QString::number(number);
            // The name is cut to make room for the suffix: with a limit of 40, a name of 40
            // characters keeps 38 before _2 and 37 before _10.
            const QString candidate = name.left(maxLength - suffix.size()) + suffix;
            if (!used.contains(candidate.toCaseFolded()) && !taken(candidate)) {
                // Long names may become equal once cut; noting the candidate makes the second of
                // them go on to _3.
                used.insert(candidate.toCaseFolded());
                renames.emplace(name.toCaseFolded(), candidate);
                break;
            }
        }
    }
    return renames;
}

std::optional<QString> RenamedBookmark(const BookmarkRenames& renames, const QString& name)
{
    if (renames.empty())
        return std::nullopt;
    const auto found = renames.find(name.toCaseFolded());
    if (found == renames.end())
        return std::nullopt;
    return found->second;
}

std::optional<std::string> RenameFieldBookmark(const std::string& instruction, const BookmarkRenames& renames)
{
    return RenameToken(instruction, renames, BookmarkToken);
}

std::optional<std::string> RenameFieldProperty(const std::string& instruction, const BookmarkRenames& renames)
{
    return RenameToken(instruction, renames, PropertyToken);
}

std::optional<QString> FieldPropertyName(const std::string& instruction)
{
    const std::vector<Token> tokens = Tokens(QString::fromUtf8(instruction.c_str()));
    const int index = PropertyToken(tokens);
    if (index < 0)
        return std::nullopt;
    return tokens[index].text;
}

}  // namespace praxel::wordproc::merge
