#include "app/cli/PrintRegister.h"

#include "app/cli/Common.h"
#include "domain/SafeFile.h"
#include "widgets/Grid.h"
#include "windows/Messages.h"
#include "windows/Session.h"
#include "windows/registers/Frm09UpDate.h"
#include "windows/registers/RegisterPrinting.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryFile>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <sys/stat.h>

namespace Cli {

bool wantsRegisterPrint(const QStringList &args)
{
    return !args.isEmpty()
           && (args.first() == QLatin1String("register") || args.first() == QLatin1String("lines"));
}

int printRegister(QStringList args)
{
    QString pdf, db;
    if (!takeOption(&args, QStringLiteral("--pdf"), &pdf) || !takeOption(&args, QStringLiteral("--db"), &db)
        || args.size() != 1 || pdf.isEmpty() || !wantsRegisterPrint(args))
        return BadArguments;
    const bool lines = args.first() == QLatin1String("lines");
    if (isDataFile(pdf, db))
        return BadInput;
    std::unique_ptr<DataStore> file = openData(db);
    if (!file)
        return BadInput;

    // The register window, never shown, fills and sorts its grid; the window's
    // own print routine prints it.
    Session session;
    session.store = std::move(file);
    Frm09UpDate window(session);
    window.cmdList_Click(lines ? 1 : 0);
    if (window.GridData->rows() < 2) {
        say(Messages::EmptyTable);
        return Findings;
    }

    // The printer writes to a name of its own beside the target, which the
    // PDF then replaces in one step: a failure leaves the target as it was.
    QTemporaryFile draft(QFileInfo(pdf).absoluteDir().filePath(QStringLiteral(".register-XXXXXX.pdf")));
    if (!draft.open())
        return cannotWrite(pdf, draft.errorString());
    draft.close();
    SafeFile::removeOnSignal(draft.fileName());
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(draft.fileName());
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (PrintRegister(printer, *window.GridData->gridModel(), window.GridData->metrics()) == 0)
        return cannotWrite(pdf, QStringLiteral("the printer did not start"));
    // As a file the user made: the target's permissions, or the usual ones.
    const mode_t mask = umask(0);
    umask(mask);
    struct stat existing {};
    const bool replaces = stat(QFile::encodeName(pdf).constData(), &existing) == 0;
    chmod(QFile::encodeName(draft.fileName()).constData(),
          replaces ? existing.st_mode & 07777 : 0666 & ~mask);
    if (std::rename(QFile::encodeName(draft.fileName()).constData(), QFile::encodeName(pdf).constData()) != 0)
        return cannotWrite(pdf, QString::fromLocal8Bit(std::strerror(errno)));
    draft.setAutoRemove(false);
    return Success;
}

} // namespace Cli
