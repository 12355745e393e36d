#include "windows/registers/RegisterPrinting.h"

#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "windows/Ending.h"

#include <QCoreApplication>
#include <QHeaderView>
#include <QImage>
#include <QLabel>
#include <QLocale>
#include <QPainter>
#include <QPrinter>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTextOption>

#include <algorithm>

namespace {

// Page geometry in twips, from the top-left corner of the printable area.
constexpr int LogoLeft = 1000;
constexpr int LogoTop = 1000;
constexpr int LogoWidth = 3615;
constexpr int LogoHeight = 735;
constexpr int HeadingTop = LogoTop + LogoHeight + 300; // y0
constexpr int TableLeft = 1500;
constexpr int TableGap = 240;      // between the heading's last line and the table
constexpr int TableMargins = 3000; // the table is the printable width less this
constexpr int RulePenWidth = 8;    // printer dots
constexpr int PageLineOffset = 12600;
constexpr int TwipsPerPixel = 15; // the grid's own measures are 96 dpi pixels
constexpr int LogoDpi = 600;      // the logo's picture, at most
// A cell's text stays on its one line: shrunk no smaller than this, then elided.
constexpr qreal CellFloorPoints = 7;

// One print job: the buffer, the painter on the printer, and the page count.
class PrintJob {
public:
    PrintJob(QPrinter &printer, const QDate &today) : m_printer(printer), m_today(today) {}

    int run(const GridModel &source, const GridMetrics &look)
    {
        if (!m_painter.begin(&m_printer))
            return 0;
        drawLogoOnce();
        // The logo's own pixels, not a lossy copy of them.
        m_painter.setRenderHint(QPainter::LosslessImageRendering);
        if (!PrintGrid(PrintRowsPerPage, source, look)) {
            // The session ends: the job is cancelled, nothing half goes out.
            m_printer.abort();
            m_painter.end();
            return 0;
        }
        // Ending the painter ends the job: every page goes out as one document.
        m_painter.end();
        return m_pageNumber;
    }

private:
    double dots(double twips) const { return twips * m_printer.resolution() / 1440.0; }
    double printableWidthTwips() const
    {
        return m_printer.pageRect(QPrinter::DevicePixel).width() * 1440.0 / m_printer.resolution();
    }

    // False when the session ended before the last page.
    bool PrintGrid(int rowsPerPage, const GridModel &source, const GridMetrics &look);
    void copyLook(const GridModel &source, const GridMetrics &look);
    void copyHeadings(const GridModel &source, const GridMetrics &look);
    void PrintPage();
    void drawLogoOnce();

    QPrinter &m_printer;
    QDate m_today;
    QPainter m_painter;
    frmZTemp m_buffer;
    QImage m_logo;
    int m_pageNumber = 0;
};

// The logo is drawn once, at the printer's resolution up to LogoDpi: every
// page then shows the same picture, which a PDF holds once for all its pages
// instead of repeating the drawing's outlines on each.
void PrintJob::drawLogoOnce()
{
    const double scale = std::min(1.0, double(LogoDpi) / m_printer.resolution());
    m_logo = QImage(QSizeF(dots(LogoWidth) * scale, dots(LogoHeight) * scale).toSize(),
                    QImage::Format_ARGB32_Premultiplied);
    m_logo.fill(Qt::transparent);
    QPainter logo(&m_logo);
    logo.setRenderHint(QPainter::Antialiasing);
    m_buffer.imgLogo->renderer()->render(&logo, QRectF(QPointF(0, 0), m_logo.size()));
}

bool PrintJob::PrintGrid(int rowsPerPage, const GridModel &source, const GridMetrics &look)
{
    Grid &GridT = *m_buffer.GridT;
    GridT.clear();
    GridT.setRows(rowsPerPage);
    copyLook(source, look);
    copyHeadings(source, look);

    int row = 1;
    for (int sourceRow = 1; sourceRow < source.rows(); ++sourceRow) {
        if (row == rowsPerPage) {
            PrintPage();
            m_printer.newPage();
            GridT.clear();
            copyHeadings(source, look);
            row = 1;
        }
        for (int col = 0; col < source.cols(); ++col)
            GridT.setTextMatrix(row, col, source.text(sourceRow, col));
        ++row;
        // Keep the windows painting through a long job, without taking input.
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
        if (Ending::requested())
            return false;
    }
    // The last page: the heading row and the entries it holds.
    GridT.setRows(row);
    PrintPage();
    return true;
}

void PrintJob::copyLook(const GridModel &source, const GridMetrics &look)
{
    Grid &GridT = *m_buffer.GridT;
    GridT.setCols(source.cols());
    GridT.setFont(look.font);
    GridT.setLayoutDirection(look.direction);
    GridT.horizontalHeader()->setFixedHeight(look.rowHeights.value(0));
    GridT.verticalHeader()->setDefaultSectionSize(
        look.rowHeights.value(1, GridT.verticalHeader()->defaultSectionSize()));
    for (int col = 0; col < source.cols(); ++col) {
        // A hidden column (the register's record identities) stays hidden on paper too.
        GridT.setColumnHidden(col, look.columnWidths.value(col) <= 0);
        GridT.setColumnWidth(col, look.columnWidths.value(col));
        GridT.setColAlignment(col, source.colAlignment(col));
    }
}

void PrintJob::copyHeadings(const GridModel &source, const GridMetrics &look)
{
    Grid &GridT = *m_buffer.GridT;
    for (int col = 0; col < source.cols(); ++col) {
        GridT.setTextMatrix(0, col, source.text(0, col));
        GridT.setCurrentCell(0, col);
        GridT.setCellFontBold(source.font(0, col, look.font).bold());
        GridT.setCellAlignment(Qt::AlignCenter);
    }
}

void PrintJob::PrintPage()
{
    ++m_pageNumber;
    QPainter &painter = m_painter;

    // The logo at its own size.
    painter.drawImage(QRectF(dots(LogoLeft), dots(LogoTop), dots(LogoWidth), dots(LogoHeight)), m_logo);

    // The dated heading, centred on the printable width.
    m_buffer.lblListName->setText(registerPrintHeading(m_today));
    QFont headingFont = Look::arial(14);
    painter.setFont(headingFont);
    const QFontMetricsF headingMetrics(headingFont, &m_printer);
    const QString heading = m_buffer.lblListName->text();
    const double headingWidth = headingMetrics.horizontalAdvance(heading);
    const double pageWidth = m_printer.pageRect(QPrinter::DevicePixel).width();
    QTextOption rightToLeft(Qt::AlignLeft | Qt::AlignAbsolute | Qt::AlignTop);
    rightToLeft.setTextDirection(Qt::RightToLeft);
    rightToLeft.setWrapMode(QTextOption::NoWrap);
    painter.setPen(Qt::black);
    painter.drawText(QRectF((pageWidth - headingWidth) / 2, dots(HeadingTop), headingWidth + 1,
                            headingMetrics.height() + 1),
                     heading, rightToLeft);

    // The page's table, stretched to the width between the margins, at its own
    // height, below the heading with a gap.
    const Grid &GridT = *m_buffer.GridT;
    const double tableTop = dots(HeadingTop + TableGap) + headingMetrics.height();
    GridMetrics metrics = GridT.metrics();
    metrics.oneLineFloor = CellFloorPoints;
    const QSize natural = metrics.naturalSize();
    const double tableBottom = tableTop + dots(natural.height() * TwipsPerPixel);
    paintGrid(painter, *GridT.gridModel(), metrics,
              QRectF(dots(TableLeft), tableTop, dots(printableWidthTwips() - TableMargins),
                     tableBottom - tableTop));

    // The rule down the table's left edge, as far as its last row.
    painter.setPen(QPen(Qt::black, RulePenWidth));
    painter.drawLine(QPointF(dots(TableLeft), tableTop), QPointF(dots(TableLeft), tableBottom));

    // The page number.
    const QFont pageFont = Look::arial(12);
    painter.setFont(pageFont);
    painter.setPen(Qt::black);
    const QFontMetricsF pageMetrics(pageFont, &m_printer);
    painter.drawText(QPointF(dots(TableLeft), dots(HeadingTop + PageLineOffset) + pageMetrics.ascent()),
                     QStringLiteral("PAGE NUMBER : %1").arg(m_pageNumber));
}

} // namespace

frmZTemp::frmZTemp(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("frmZTemp"));
    GridT = new Grid(this);
    GridT->setObjectName(QStringLiteral("GridT"));
    imgLogo = new QSvgWidget(QStringLiteral(":/print-logo.svg"), this);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    lblListName = new QLabel(this);
    lblListName->setObjectName(QStringLiteral("lblListName"));
    lblListName->setFont(Look::arial(14));
    lblListName->setLayoutDirection(Qt::RightToLeft);
}

QString registerPrintHeading(const QDate &date)
{
    // Hebrew's short date whatever the machine's locale: the heading is Hebrew.
    return QStringLiteral("רשימת שלוחות/קווים נכון לתאריך") + u' '
           + QLocale(QLocale::Hebrew, QLocale::Israel).toString(date, QLocale::ShortFormat);
}

int PrintRegister(QPrinter &printer, const GridModel &source, const GridMetrics &look, const QDate &today)
{
    // A fresh buffer for every job.
    PrintJob job(printer, today);
    return job.run(source, look);
}
