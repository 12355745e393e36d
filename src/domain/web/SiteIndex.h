#pragma once

#include "domain/Entries.h"
#include "domain/search/SearchIndex.h"

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <vector>

// The browser guide's search index, written by the program's own search code:
// each document's folded forms as the index finds them, and what the page
// script needs to fold a query the same way. The script (site/search.js)
// holds the matching rules; this holds no rule of its own.
namespace Web {

struct IndexedTopic {
    Search::GuideDocument document;
    QString href; // the topic's page, from the site's root
};

// The index as a JSON object.
QByteArray searchIndexJson(const std::vector<IndexedTopic> &topics, const QList<RegisterEntry> &extensions,
                           const QString &extensionsHref);

} // namespace Web
