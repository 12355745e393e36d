#pragma once

#include "domain/Entries.h"
#include "domain/FeatureCodes.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

// The guide as a static web site: an entry page with the families, each
// family's topic tree and every page it reaches, drawn from the same navigator
// and page rendering as the guide window; the phone models, the reference
// tables, the search and, when asked, the extensions.
namespace Web {

struct SiteOptions {
    FeatureCodeList codes;
    bool withRegister = false;
    QList<RegisterEntry> extensions; // withRegister: the register of extensions
    QString manualPath;              // the user manual to put in the site; empty or missing: none
};

// The site's files by their path from its root.
using SiteFiles = QMap<QString, QByteArray>;
SiteFiles buildSite(const SiteOptions &options);

// The file that marks a folder as a site this program wrote, so that writing
// again may replace it.
inline constexpr char SiteMark[] = ".pbxguide-site";

// True when dir is missing, empty, or a site this program wrote.
bool replaceable(const QString &dir);

// Writes the site into dir: built in a folder beside it and put in its place
// whole, so that a reader sees the old site or the new one, never half. A
// folder that holds anything but an earlier site is left alone. False with
// the reason when nothing was changed.
bool writeSite(const QString &dir, const SiteFiles &files, QString *error);

} // namespace Web
