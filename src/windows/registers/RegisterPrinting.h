#pragma once

#include "domain/paper/RegisterPaper.h"

#include <QDate>

class QPrinter;

// Prints entries in their order under columns on printer as one job (the
// paper library lays the pages out). The windows keep painting while it runs;
// when the session ends meanwhile the job is cancelled and nothing goes out.
// Returns the number of pages, or 0 when nothing was printed.
int printRegister(QPrinter &printer, const QList<RegisterEntry> &entries,
                  const QList<Paper::RegisterColumn> &columns, const QDate &today = QDate::currentDate());
