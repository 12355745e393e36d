// Makes a fresh data file: the four tables, the default feature codes, empty
// registers and phone book. The build runs it with --if-absent so that a
// rebuild never replaces a file that holds a site's data.

#include "storage/Database.h"
#include "storage/Settings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QTextStream>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QStringList args = QCoreApplication::arguments().mid(1);
    const bool ifAbsent = args.removeAll(QStringLiteral("--if-absent")) > 0;
    QTextStream err(stderr);
    // An option it does not know is a mistake, never the name of a file to make.
    if (args.size() != 1 || args.first().startsWith(u'-')) {
        err << "usage: make-pricedb [--if-absent] FILE\n";
        return 2;
    }
    const QString path = args.first();
    // A link to nothing or a file that cannot be read is the site's to mend:
    // it is reported, never replaced, and an install goes on.
    const QFileInfo info(path);
    if (info.isSymLink() && !info.exists()) {
        err << "make-pricedb: " << path << " is a link to nothing (" << info.symLinkTarget()
            << "); no data file made\n";
        return ifAbsent ? 0 : 1;
    }
    if (info.exists() && (!info.isFile() || !info.isReadable())) {
        err << "make-pricedb: " << path << " cannot be read; no data file made\n";
        return ifAbsent ? 0 : 1;
    }
    if (QFileInfo::exists(path)) {
        if (ifAbsent)
            return 0;
        err << "make-pricedb: " << path << " already exists\n";
        return 1;
    }
    // The same password the program will use: settings.ini beside the file, or
    // the default; never the default when that file is there but unreadable.
    const QString folder = QFileInfo(path).absolutePath();
    const QString settings = Settings::settingsFilePath(folder);
    QString password;
    QString error;
    if (!Settings::databasePassword(folder, &password, &error)) {
        err << "make-pricedb: " << error << "\n";
        return 1;
    }
    QTextStream(stdout) << "make-pricedb: settings: "
                        << (QFileInfo::exists(settings)
                                ? settings
                                : QStringLiteral("none (%1 is absent), default password").arg(settings))
                        << "\n";
    if (!Database::create(path, password, &error)) {
        err << "make-pricedb: " << error << "\n";
        return 1;
    }
    return 0;
}
