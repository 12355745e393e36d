#include "app/cli/PrintRegister.h"

#include "app/cli/Common.h"
#include "domain/exchange/Export.h"
#include "storage/DataFile.h"
#include "widgets/Grid.h"
#include "windows/Session.h"
#include "windows/registers/Frm09UpDate.h"
#include "windows/registers/RegisterPrinting.h"

#include <QFile>
#include <QFileInfo>
#include <QPrinter>
#include <QTemporaryDir>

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
    const QString path = dataFilePath(db);
    const QFileInfo target(pdf);
    if (target.exists() && target.canonicalFilePath() == QFileInfo(path).canonicalFilePath()) {
        say(QStringLiteral("לא ניתן לכתוב את הקובץ על קובץ הנתונים: ") + pdf);
        return BadInput;
    }
    QString error;
    std::unique_ptr<DataFile> file = DataFile::openExisting(path, &error);
    if (!file)
        return cannotOpen(path, error);

    // The register window, never shown, fills and sorts its grid; the window's
    // own print routine prints it.
    Session session;
    session.store = std::move(file);
    Frm09UpDate window(session);
    window.cmdList_Click(lines ? 1 : 0);
    if (window.GridData->rows() < 2) {
        say(QStringLiteral("אין ערכים בטבלה"));
        return Findings;
    }

    // The printer writes to a name of its own; the PDF then takes the place
    // of the target in one step.
    QTemporaryDir scratch;
    const QString draft = scratch.filePath(QStringLiteral("register.pdf"));
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(draft);
    printer.setPageSize(QPageSize(QPageSize::A4));
    if (!scratch.isValid()
        || PrintRegister(printer, *window.GridData->gridModel(), window.GridData->metrics()) == 0)
        return cannotWrite(pdf, QStringLiteral("the printer did not start"));
    QFile written(draft);
    if (!written.open(QIODevice::ReadOnly))
        return cannotWrite(pdf, written.errorString());
    if (!Exchange::writeFile(pdf, written.readAll(), &error))
        return cannotWrite(pdf, error);
    return Success;
}

} // namespace Cli
