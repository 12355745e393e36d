#include "windows/registers/RegisterPrinting.h"

#include "windows/Ending.h"

#include <QCoreApplication>
#include <QPainter>
#include <QPrinter>

int printRegister(QPrinter &printer, const QList<RegisterEntry> &entries,
                  const QList<Paper::RegisterColumn> &columns, const QDate &today)
{
    QPainter painter;
    if (!painter.begin(&printer))
        return 0;
    const int pages = Paper::paintRegister(painter, entries, columns, today, [](qint64, qint64) {
        // Keep the windows painting through a long job, without taking input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        return !Ending::requested();
    });
    if (pages == 0) {
        // Nothing half goes out.
        printer.abort();
        painter.end();
        return 0;
    }
    // Ending the painter ends the job: every page goes out as one document.
    painter.end();
    return pages;
}
