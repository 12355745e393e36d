#include "app/cli/Web.h"

#include "app/cli/Common.h"
#include "domain/Logging.h"
#include "domain/web/Site.h"

#include <QCoreApplication>
#include <QDir>
#include <QTimer>

namespace Cli {

namespace {

// What the site is written from: the codes (unless the factory codes are
// asked for) and, when asked for, the register of extensions, read from the
// verb's data (the site's server or a data file).
bool readSiteData(DataStore &store, Web::SiteOptions *options, const QString &where,
                  bool defaultCodes = false)
{
    // Codes that cannot be read whole are shown as the code editor shows them.
    if (!defaultCodes && !store.codes().readCodes(&options->codes))
        options->codes = store.codes().codesForEditor();
    QString error;
    if (options->withRegister) {
        options->extensions.clear();
        if (!store.registers().entries(RegisterKind::Extensions, &options->extensions, &error)) {
            cannotOpen(where, error);
            return false;
        }
    }
    return true;
}

// Writes the site again whenever what it shows changes: the server tells at
// once; a data file is asked every two seconds whether another program wrote
// to it. Changes that come together make one writing. Runs until a signal
// ends the command.
int watch(std::unique_ptr<DataStore> store, const QString &where, const QString &out,
          Web::SiteOptions options)
{
    QTimer settle;
    settle.setSingleShot(true);
    settle.setInterval(300);
    QObject::connect(&settle, &QTimer::timeout, [&] {
        Web::SiteOptions now = options;
        if (!readSiteData(*store, &now, where))
            return; // the server out of reach: written when it answers and tells again
        if (now.codes == options.codes && now.extensions == options.extensions)
            return;
        QString error;
        if (!Web::writeSite(out, Web::buildSite(now), &error)) {
            cannotWrite(out, error);
            return;
        }
        options = now;
        say(QStringLiteral("האתר נכתב מחדש: ") + out);
    });
    store->setChangeListener([&settle, &options](int changes) {
        if (changes & (StoreChange::Codes | StoreChange::Connection)
            || (options.withRegister && (changes & StoreChange::Register)))
            settle.start();
    });
    QTimer poll;
    quint64 seen = store->othersChanges();
    QObject::connect(&poll, &QTimer::timeout, [&] {
        if (const quint64 now = store->othersChanges(); now != seen) {
            seen = now;
            settle.start();
        }
    });
    poll.start(2000);
    return QCoreApplication::exec() == 0 ? Success : BadInput;
}

} // namespace

int web(QStringList args)
{
    const bool defaults = takeFlag(&args, QStringLiteral("--default-codes"));
    const bool withRegister = takeFlag(&args, QStringLiteral("--with-register"));
    const bool watching = takeFlag(&args, QStringLiteral("--watch"));
    QString db;
    QString out;
    if (!takeOption(&args, QStringLiteral("--db"), &db) || !takeOption(&args, QStringLiteral("--out"), &out)
        || out.isEmpty() || !args.isEmpty() || (defaults && (!db.isEmpty() || watching)))
        return BadArguments;
    // Before any work: a folder of other files is never replaced by a site.
    if (!Web::replaceable(out)) {
        say(QStringLiteral("התיקייה אינה ריקה ואינה אתר שהתוכנה כתבה; בחרו תיקייה ריקה או חדשה: ") + out);
        return BadInput;
    }

    Web::SiteOptions options;
    options.withRegister = withRegister;
    // The manual lies beside the program, where the guide window opens it.
    options.manualPath = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("help.pdf"));
    std::unique_ptr<DataStore> store;
    QString where;
    options.codes = defaultFeatureCodes();
    if (!defaults || withRegister) {
        store = openData(db, Change::Nothing, &where);
        if (!store || !readSiteData(*store, &options, where, defaults))
            return BadInput;
    }

    QString error;
    if (!Web::writeSite(out, Web::buildSite(options), &error))
        return cannotWrite(out, error);
    if (!watching)
        return Success;
    return watch(std::move(store), where, out, options);
}

} // namespace Cli
