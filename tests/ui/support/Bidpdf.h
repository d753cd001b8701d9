#pragma once

// Reading a saved bid: where the PDF's headings stand and what page numbers its contents
// entries show, and the words of its XML. For the office tests only (the page texts come from the office helper).

#include "support/Office.h"

#include <QFile>
#include <QRegularExpression>
#include <QString>
#include <QStringList>
#include <QXmlStreamReader>

#include <utility>

namespace praxel::test {

// The style document numbers its headings: a heading's line starts with its label
// ("第一章", "第一节") before its text.
inline constexpr int kLongestLabel = 4;

// The page (1-based) after page `after` on which heading stands as a line of its own; 0
// when none.
inline int PageOfHeading(const QStringList& pages, const QString& heading, int after)
{
    const QString text = Squeezed(heading);
    for (int i = after; i < pages.size(); ++i)
        for (const QString& line : pages[i].split(QLatin1Char('\n'))) {
            const QString squeezed = Squeezed(line);
            if (squeezed.endsWith(text) && squeezed.size() - text.size() <= kLongestLabel)
                return i + 1;
        }
    return 0;
}

// The numbers the contents lines for heading show.
inline QStringList ContentsNumbers(const QStringList& pages, const QString& heading)
{
    const QRegularExpression entry(QStringLiteral("^.{0,%1}").arg(kLongestLabel) +
                                   QRegularExpression::escape(Squeezed(heading)) + QStringLiteral("[.…·]+(\\d+)$"));
    QStringList numbers;
    for (const QString& page : pages)
        for (const QString& line : page.split(QLatin1Char('\n')))
            if (const QRegularExpressionMatch match = entry.match(Squeezed(line)); match.hasMatch())
                numbers << match.captured(1);
    return numbers;
}

// The texts of an XML file and the name of its root element; "<error>" as the root when
// it cannot be read.
inline std::pair<QString, QString> XmlWords(const QString& path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<error>"), {}};
    QXmlStreamReader reader(&file);
    QString root;
    QString words;
    while (!reader.atEnd()) {
        reader.readNext();
        if (reader.isStartElement() && root.isEmpty())
            root = reader.qualifiedName().toString();
        if (reader.isCharacters())
            words += reader.text();
    }
    return {reader.hasError() ? QStringLiteral("<error>") : root, words};
}

}  // namespace praxel::test
