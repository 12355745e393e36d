/*
 * Runs the search verb. It opens an existing data file and loads its codes and searchable entries
 * into a SearchIndex. It then searches one text for the chosen family and prints the grouped
 * results, either as one compact JSON line or as indented text. When the file's codes cannot be
 * read whole, the code editor's codes are used instead. When nothing is found, the output is still
 * written, then the command says so and returns Findings.
 */
#include "app/cli/Search.h"

#include "app/cli/Common.h"
#include "domain/guide/FamilyTrees.h"
#include "domain/search/SearchIndex.h"
#include "storage/DataFile.h"
#include "storage/IndexedStore.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

namespace Cli {

namespace {

// Each mark becomes a [start, length] pair; a span starting at 4 and 3 characters long gives
// [4,3].
QJsonArray marksJson(const Search::MarkedText &text)
{
    QJsonArray marks;
    for (const Search::Span &span : text.marks)
        marks.append(QJsonArray{qint64(span.start), qint64(span.length)});
    return marks;
}

QByteArray asJson(const Search::Results &results, const QString &text, const Family &shown)
{
    QJsonArray groups;
    for (const Search::ResultGroup &group : results.groups) {
        QJsonArray items;
        for (const Search::Result &result : group.results) {
            QJsonObject item{{QStringLiteral("title"), result.title.text},
                             {QStringLiteral("titleMarks"), marksJson(result.title)},
                             {QStringLiteral("detail"), result.detail.text},
                             {QStringLiteral("detailMarks"), marksJson(result.detail)}};
            // A result with a family points into the guide by family, topic and line; any other
            // result is identified by its numeric id.
            if (result.family) {
                item.insert(QStringLiteral("family"), Search::familyName(*result.family));
                item.insert(QStringLiteral("topic"), result.topic);
                item.insert(QStringLiteral("line"), result.line);
            } else {
                item.insert(QStringLiteral("id"), qint64(result.id));
            }
            items.append(item);
        }
        // The group's total can exceed the results listed, and the JSON keeps both so a reader can
        // tell how many were left out.
        groups.append(QJsonObject{{QStringLiteral("group"), Search::groupKey(group.group)},
                                  {QStringLiteral("title"), Search::groupTitle(group.group, shown)},
                                  {QStringLiteral("total"), group.total},
                                  {QStringLiteral("results"), items}});
    }
    // The query is echoed as given, and the family here is the one searched, not that of each
    // result.
    const QJsonObject root{{QStringLiteral("query"), text},
                           {QStringLiteral("family"), Search::familyName(shown)},
                           {QStringLiteral("total"), results.total()},
                           {QStringLiteral("groups"), groups}};
    return QJsonDocument(root).toJson(QJsonDocument::Compact) + '\n';
}

QByteArray asText(const Search::Results &results, const Family &shown)
{
    QString out;
    for (const Search::ResultGroup &group : results.groups) {
        // Empty groups print nothing in the text form, while the JSON form still lists them with a
        // total of 0.
        if (group.total == 0)
            continue;
        out += Search::groupTitle(group.group, shown) + QStringLiteral(" (%1)\n").arg(group.total);
        for (const Search::Result &result : group.results) {
            out += QStringLiteral("  ");
            // Only results in the other-families group are tagged with their family name in
            // brackets.
            if (group.group == Search::Group::OtherFamilies)
                out += u'[' + Search::familyName(*result.family) + QStringLiteral("] ");
            out += result.title.text;
            if (!result.detail.text.isEmpty())
                out += QStringLiteral(" | ") + result.detail.text;
            out += u'\n';
        }
        // A group may hold fewer results than its total, and the rest are told as a count: a total
        // of 12 with 5 shown adds a line for 7.
        if (group.total > group.results.size())
            out += QStringLiteral("  ועוד %1\n").arg(group.total - group.results.size());
    }
    return out.toUtf8();
}

} // namespace

int search(QStringList args)
{
    const bool json = takeFlag(&args, QStringLiteral("--json"));
    // NT is the family searched when --family is not given.
    QString familyOption = QStringLiteral("NT");
    QString db;
    // Exactly one search text must remain, and it must be neither blank nor look like an option.
    if (!takeOption(&args, QStringLiteral("--family"), &familyOption)
        || !takeOption(&args, QStringLiteral("--db"), &db) || args.size() != 1
        || args.front().trimmed().isEmpty() || args.front().startsWith(QStringLiteral("--")))
        return BadArguments;
    const Family *shown = Search::familyByName(familyOption);
    if (!shown)
        return BadArguments;

    const QString path = dataFilePath(db);
    QString error;
    QString message;
    const std::unique_ptr<DataFile> file = DataFile::openExisting(path, &error, &message);
    if (!file)
        return cannotOpen(path, error, message);
    // The codes the guide prints with this file.
    FeatureCodeList codes;
    if (!file->codes().readCodes(&codes))
        codes = file->codes().codesForEditor();

    Search::SearchIndex index;
    index.setCodes(codes);
    if (!loadSearchEntries(*file, &index, &error))
        return cannotOpen(path, error);
    // The untrimmed text is both searched and echoed in the JSON.
    const Search::Results results = index.search(args.front(), *shown);
    if (!writeOut(json ? asJson(results, args.front(), *shown) : asText(results, *shown)))
        return BadInput;
    if (results.total() == 0) {
        say(QStringLiteral("לא נמצאו תוצאות"));
        return Findings;
    }
    return Success;
}

} // namespace Cli
