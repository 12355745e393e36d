#pragma once

#include <QDate>
#include <QWidget>

class Grid;
class GridModel;
struct GridMetrics;
class QLabel;
class QPrinter;
class QSvgWidget;

// The print buffer: a window that is never shown. GridT holds one page of the
// register at a time and looks like the register's grid; imgLogo and
// lblListName are the logo and the dated heading of every page.
class frmZTemp : public QWidget {
    Q_OBJECT
public:
    explicit frmZTemp(QWidget *parent = nullptr);

    Grid *GridT = nullptr;
    QSvgWidget *imgLogo = nullptr;
    QLabel *lblListName = nullptr;
};

// Grid rows on one printed page: the heading row and up to 29 entries.
inline constexpr int PrintRowsPerPage = 30;

// The heading of a printed page: the caption, a space, then the date in the
// Hebrew short date format (dd.MM.yyyy), whatever the system's locale.
QString registerPrintHeading(const QDate &date);

// Prints the register's cells as the grid shows them now (its order, columns and look) on
// printer as one job: 29 entries a page under the repeated headings, each
// page with the logo, the dated heading and its page number counted from 1.
// Returns the number of pages, or 0 when the printer could not start the job.
int PrintRegister(QPrinter &printer, const GridModel &source, const GridMetrics &look,
                  const QDate &today = QDate::currentDate());
