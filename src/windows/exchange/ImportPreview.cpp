/*
 * Shows how an import file will be read and what importing it would do, and applies that on the
 * user's OK. The bytes are read once with detection into an ImportFile (a CSV table or vCard
 * contacts). Each later change of encoding, separator, header, visual-Hebrew reversal, column
 * mapping or duplicate policy calls reread. reread reads the same bytes again with those choices,
 * plans the rows against the entries loaded by readStored, and redraws the tables. m_updating
 * stops reread while the code itself sets controls. WorkProgress wraps a QProgressDialog as the
 * Progress callback that the readers and writers poll, here and in ExchangeActions.
 */
#include "windows/exchange/ImportPreview.h"

#include "domain/Logging.h"
#include "domain/exchange/Csv.h"
#include "domain/exchange/Export.h"
#include "storage/ImportWrite.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "windows/Messages.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QProgressDialog>
#include <QPushButton>
#include <QScopeGuard>
#include <QTableWidget>
#include <QVBoxLayout>

using namespace Exchange;

namespace {

// Builds a read-only table that selects whole rows, has no row numbers and stretches its last
// column.
QTableWidget *table(QWidget *parent, const char *name, const QStringList &headings)
{
    auto *t = new QTableWidget(0, int(headings.size()), parent);
    t->setObjectName(QString::fromLatin1(name));
    t->setHorizontalHeaderLabels(headings);
    t->setEditTriggers(QAbstractItemView::NoEditTriggers);
    t->setSelectionBehavior(QAbstractItemView::SelectRows);
    t->verticalHeader()->hide();
    t->horizontalHeader()->setStretchLastSection(true);
    t->setLayoutDirection(Qt::RightToLeft);
    // One Tab stop: Tab leaves the table, the arrows move inside it.
    t->setTabKeyNavigation(false);
    return t;
}

// Each call puts a new item in the cell, replacing what was there.
void setCell(QTableWidget *t, int row, int column, const QString &text)
{
    // A value with a line break shows on one line, its breaks marked.
    QString shown = text;
    // For example, "a\nb" shows as "a ⏎ b"; only the shown text changes, not the data.
    shown.replace(QLatin1Char('\n'), QStringLiteral(" ⏎ "));
    t->setItem(row, column, new QTableWidgetItem(shown));
}

// A value outside the four actions gives an empty title.
QString actionTitle(ImportRow::Action action)
{
    switch (action) {
    case ImportRow::Add:
        return QStringLiteral("הוספה");
    case ImportRow::Replace:
        return QStringLiteral("החלפה");
    case ImportRow::Skip:
        return QStringLiteral("דילוג");
    case ImportRow::Reject:
        return QStringLiteral("נדחתה");
    }
    return {};
}

// The encoding combo lists these in this order, so combo index i is Encodings[i]. The constructor
// maps an encoding to an index with indexOf, and reread maps back with value.
const QList<Encoding> Encodings{Encoding::Utf8, Encoding::Utf16, Encoding::Windows1255, Encoding::Iso88598};

} // namespace

ImportPreview::ImportPreview(DataStore &store, ImportTarget target, const QByteArray &bytes,
                             const QString &fileName, QWidget *parent)
    : QDialog(parent), m_store(store), m_target(target), m_bytes(bytes)
{
    setObjectName(QStringLiteral("ImportPreview"));
    setWindowTitle(QStringLiteral("ייבוא"));
    setLayoutDirection(Qt::RightToLeft);
    setFont(Look::arial(10));
    resize(960, 640);

    lblFile = new QLabel(QStringLiteral("ייבוא מהקובץ ") + QFileInfo(fileName).fileName(), this);
    lblFile->setObjectName(QStringLiteral("lblFile"));
    lblFile->setFont(Look::arial(12, true));

    cmbEncoding = new QComboBox(this);
    cmbEncoding->setObjectName(QStringLiteral("cmbEncoding"));
    for (const Encoding encoding : Encodings)
        cmbEncoding->addItem(encodingName(encoding));
    cmbSeparator = new QComboBox(this);
    cmbSeparator->setObjectName(QStringLiteral("cmbSeparator"));
    // Each separator is stored as QChar data, which reread reads back with toChar.
    cmbSeparator->addItem(QStringLiteral("פסיק ( , )"), QVariant(QChar(u',')));
    cmbSeparator->addItem(QStringLiteral("נקודה ופסיק ( ; )"), QVariant(QChar(u';')));
    cmbSeparator->addItem(QStringLiteral("טאב"), QVariant(QChar(u'\t')));
    chkHeader = new QCheckBox(QStringLiteral("השורה הראשונה היא כותרת"), this);
    chkHeader->setObjectName(QStringLiteral("chkHeader"));
    chkVisual = new QCheckBox(QStringLiteral("העברית בקובץ שמורה הפוכה (עברית חזותית): להפוך אותה"), this);
    chkVisual->setObjectName(QStringLiteral("chkVisual"));
    cmbDuplicate = new QComboBox(this);
    cmbDuplicate->setObjectName(QStringLiteral("cmbDuplicate"));
    // The policy is stored as int data and turned back into an OnDuplicate in reread.
    cmbDuplicate->addItem(QStringLiteral("לדלג על השורה"), int(OnDuplicate::Skip));
    cmbDuplicate->addItem(QStringLiteral("להחליף את השם והמחלקה"), int(OnDuplicate::Replace));
    cmbDuplicate->addItem(QStringLiteral("לעצור את הייבוא"), int(OnDuplicate::Stop));

    auto *options = new QFormLayout;
    options->addRow(QStringLiteral("קידוד:"), cmbEncoding);
    options->addRow(QStringLiteral("מפריד:"), cmbSeparator);
    options->addRow(QString(), chkHeader);
    options->addRow(QString(), chkVisual);
    // The duplicate choice applies only to the register. For the phone book it is hidden, and
    // planPhoneBook does not take its value.
    if (target != ImportTarget::PhoneBook)
        options->addRow(QStringLiteral("מספר שכבר קיים ברשימה:"), cmbDuplicate);
    else
        cmbDuplicate->hide();

    // Each choice named as its caption reads, without the colon.
    for (int row = 0; row < options->rowCount(); ++row) {
        // Rows without a label item are skipped.
        auto *caption = qobject_cast<QLabel *>(options->itemAt(row, QFormLayout::LabelRole)
                                                   ? options->itemAt(row, QFormLayout::LabelRole)->widget()
                                                   : nullptr);
        QLayoutItem *field = options->itemAt(row, QFormLayout::FieldRole);
        if (caption && field && field->widget())
            field->widget()->setAccessibleName(caption->text().chopped(1));
    }

    tblColumns = table(this, "tblColumns",
                       {QStringLiteral("עמודה בקובץ"), QStringLiteral("דוגמה"), QStringLiteral("שדה")});
    tblColumns->setAccessibleName(QStringLiteral("עמודה בקובץ") + QStringLiteral(", ")
                                  + QStringLiteral("שדה"));
    // The filter lets Enter, Space or F2 open a row's field choice.
    tblColumns->installEventFilter(this);
    // The rows table shows the record number and the planned action, then the target's own fields.
    const QStringList fields =
        target == ImportTarget::PhoneBook ? phoneBookHeadings() : registerHeadings(registerKind(target));
    tblRows = table(this, "tblRows", QStringList{QStringLiteral("רשומה"), QStringLiteral("פעולה")} + fields);
    lblCounts = new QLabel(this);
    lblCounts->setObjectName(QStringLiteral("lblCounts"));
    lblCounts->setFont(Look::arial(11, true));
    lblCounts->setWordWrap(true);
    tblRejected = table(this, "tblRejected", {QStringLiteral("רשומה"), QStringLiteral("סיבה")});

    cmdSaveRejects = new QPushButton(QStringLiteral("שמירת השורות שנדחו…"), this);
    cmdSaveRejects->setObjectName(QStringLiteral("cmdSaveRejects"));
    cmdOK = new QPushButton(QStringLiteral("ייבוא"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    // Enter (one too many from the file dialog) must not start a long write:
    // no button is the default, and the import button takes a click or Space.
    for (QPushButton *button : {cmdSaveRejects, cmdOK})
        button->setAutoDefault(false);
    cmdCancel = new QPushButton(QStringLiteral("ביטול"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);

    auto *top = new QHBoxLayout;
    top->addLayout(options, 1);
    top->addWidget(tblColumns, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(cmdSaveRejects);
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(lblFile);
    layout->addLayout(top, 2);
    auto *rowsCaption = new QLabel(QStringLiteral("הרשומות כפי שיישמרו:"), this);
    rowsCaption->setBuddy(tblRows);
    tblRows->setAccessibleName(rowsCaption->text().chopped(1));
    layout->addWidget(rowsCaption);
    layout->addWidget(tblRows, 3);
    layout->addWidget(lblCounts);
    auto *rejectedCaption = new QLabel(QStringLiteral("שורות שנדחו:"), this);
    rejectedCaption->setBuddy(tblRejected);
    tblRejected->setAccessibleName(rejectedCaption->text().chopped(1));
    layout->addWidget(rejectedCaption);
    layout->addWidget(tblRejected, 2);
    layout->addLayout(buttons);

    // What the plan is checked against: the entries stored now. The write
    // checks again inside its transaction.
    readStored();
    QString error;

    // A change of encoding, separator or reversal detects the header and mapping again. The header
    // box keeps its own value but detects the mapping again. The duplicate policy keeps both.
    const auto changed = [this] { reread(false, false); };
    connect(cmbEncoding, &QComboBox::currentIndexChanged, this, changed);
    connect(cmbSeparator, &QComboBox::currentIndexChanged, this, changed);
    connect(chkVisual, &QCheckBox::toggled, this, changed);
    connect(chkHeader, &QCheckBox::toggled, this, [this] { reread(false, true); });
    connect(cmbDuplicate, &QComboBox::currentIndexChanged, this, [this] { reread(true, true); });
    connect(cmdSaveRejects, &QPushButton::clicked, this, &ImportPreview::saveRejects);
    connect(cmdOK, &QPushButton::clicked, this, &ImportPreview::importRows);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);

    // The first reading detects everything; the controls then show what it found.
    {
        // The dialog is not shown yet, so the bar is parented to the dialog's parent. A cancel
        // ends construction early, and importFile tests cancelled() before showing anything.
        WorkProgress progress(parent, QStringLiteral("קריאת הקובץ…"));
        // Empty options ask the reader to detect encoding, separator, header and mapping. On
        // failure m_file keeps its default state, and the reread below shows the error.
        std::optional<ImportFile> file = readImportFile(m_bytes, m_target, {}, &error, progress.callback());
        m_cancelled = progress.canceled();
        if (m_cancelled)
            return;
        if (file)
            m_file = std::move(*file);
    }
    // Setting the controls emits their change signals; m_updating turns those rereads off, and a
    // single reread follows.
    m_updating = true;
    cmbEncoding->setCurrentIndex(int(Encodings.indexOf(m_file.table.encoding)));
    cmbSeparator->setCurrentIndex(int(Csv::Separators.indexOf(m_file.table.separator)));
    chkHeader->setChecked(m_file.table.hasHeader);
    // The reversal box appears only when visual Hebrew was detected, and reread reverses only
    // while the box is visible and checked.
    chkVisual->setVisible(m_file.table.visualDetected);
    // A vCard file has no encoding, separator, header or columns to choose.
    for (QWidget *csvOnly :
         std::initializer_list<QWidget *>{cmbEncoding, cmbSeparator, chkHeader, tblColumns})
        csvOnly->setEnabled(!m_file.vcard);
    m_updating = false;
    // Keeps the detected mapping and header, so this reread only fills the tables and the plan.
    reread(true, true);
}

// Reads the bytes with detection and returns the reason they cannot be read, or an empty string. A
// failure with no reason counts as a cancel: *cancelled is true and the empty string is returned.
QString ImportPreview::unreadable(const QByteArray &bytes, ImportTarget target, const Progress &progress,
                                  bool *cancelled)
{
    QString error;
    const bool read = readImportFile(bytes, target, {}, &error, progress).has_value();
    if (cancelled)
        *cancelled = !read && error.isEmpty();
    return read ? QString() : error;
}

// Window-modal, with its own Cancel button. Auto close and auto reset are off, so the bar never
// resets itself and wasCanceled keeps its answer for canceled() after the work. It appears only
// when the work runs past 400 ms.
WorkProgress::WorkProgress(QWidget *parent, const QString &label)
    : m_dialog(std::make_unique<QProgressDialog>(parent))
{
    m_dialog->setObjectName(QStringLiteral("dlgProgress"));
    m_dialog->setWindowTitle(QStringLiteral("התקדמות"));
    m_dialog->setLabelText(label);
    m_dialog->setLayoutDirection(Qt::RightToLeft);
    m_dialog->setWindowModality(Qt::WindowModal);
    m_dialog->setAccessibleName(label);
    auto *cancel = new QPushButton(QStringLiteral("ביטול"), m_dialog.get());
    cancel->setObjectName(QStringLiteral("cmdCancelProgress"));
    cancel->setAccessibleName(QStringLiteral("ביטול"));
    m_dialog->setCancelButton(cancel);
    m_dialog->setAutoClose(false);
    m_dialog->setAutoReset(false);
    m_dialog->setMinimumDuration(400);
    // The range is in thousandths of the work done.
    m_dialog->setRange(0, 1000);
    m_dialog->setValue(0);
}

WorkProgress::~WorkProgress() = default;

// The callback captures this, so it must not be called after this WorkProgress is gone. It returns
// false to ask the work to stop. For example, done 250 of total 1000 sets 250; a total of 0 sets
// 0.
Progress WorkProgress::callback()
{
    return [this](qint64 done, qint64 total) {
        if (m_dialog->wasCanceled())
            return false;
        // setValue lets the dialog show itself and hear its Cancel.
        m_dialog->setValue(int(total > 0 ? std::clamp<qint64>(done * 1000 / total, 0, 1000) : 0));
        // Without this, the bar would not repaint and its Cancel click would never arrive during
        // the work.
        QCoreApplication::processEvents();
        return !m_dialog->wasCanceled();
    };
}

bool WorkProgress::canceled() const
{
    return m_dialog->wasCanceled();
}

// keepMapping passes the current column mapping to the reader instead of having it detected again;
// keepHeader does the same for the header box.
void ImportPreview::reread(bool keepMapping, bool keepHeader)
{
    if (m_updating)
        return;
    // A long file takes a moment to read and check again.
    QGuiApplication::setOverrideCursor(Qt::WaitCursor);
    // The guard restores the cursor on every return, the early ones included.
    const auto restore = qScopeGuard([] { QGuiApplication::restoreOverrideCursor(); });
    // A vCard file is never read again; only its plan is rebuilt.
    if (!m_file.vcard) {
        TableOptions options;
        options.encoding = Encodings.value(cmbEncoding->currentIndex());
        options.separator = cmbSeparator->currentData().toChar();
        if (keepHeader)
            options.header = chkHeader->isChecked();
        options.reverseVisual = chkVisual->isVisible() && chkVisual->isChecked();
        // An empty mapping is not passed, so the reader detects one.
        if (keepMapping && !m_file.table.mapping.isEmpty())
            options.mapping = m_file.table.mapping;
        QString error;
        WorkProgress progress(this, QStringLiteral("קריאת הקובץ…"));
        std::optional<ImportFile> file =
            readImportFile(m_bytes, m_target, options, &error, progress.callback());
        // No file and no reason means the bar was cancelled.
        if (!file && error.isEmpty())
            error = QStringLiteral("הקריאה בוטלה");
        if (!file) {
            // The choice does not read the file: say so and show nothing to import.
            m_file.rows.clear();
            m_plan = {};
            showColumns();
            lblCounts->setText(error);
            cmdOK->setEnabled(false);
            tblRows->setRowCount(0);
            tblRejected->setRowCount(0);
            cmdSaveRejects->setEnabled(false);
            return;
        }
        m_file = std::move(*file);
        // The box shows the header decision the reader made, without starting another reread.
        m_updating = true;
        chkHeader->setChecked(m_file.table.hasHeader);
        m_updating = false;
    }
    // Read for both targets but passed only to planRegister.
    const auto onDuplicate = OnDuplicate(cmbDuplicate->currentData().toInt());
    if (m_target == ImportTarget::PhoneBook)
        m_plan = planPhoneBook(m_file.rows, m_file.columns, m_storedBook);
    else
        m_plan =
            planRegister(m_file.rows, m_file.columns, registerKind(m_target), m_storedRegister, onDuplicate);
    showColumns();
    showPlan();
}

// Makes one row per file column: the column's name, its value in the first record, and a box to
// choose its field. Every call makes new boxes, and setCellWidget deletes the ones they replace.
void ImportPreview::showColumns()
{
    if (m_file.vcard) {
        tblColumns->setRowCount(0);
        return;
    }
    const Table &t = m_file.table;
    tblColumns->setRowCount(t.columnCount);
    for (int c = 0; c < t.columnCount; ++c) {
        setCell(tblColumns, c, 0, m_file.columns.value(c));
        setCell(tblColumns, c, 1, t.records.isEmpty() ? QString() : t.records.first().value(c));
        auto *choice = new QComboBox(tblColumns);
        choice->setObjectName(QStringLiteral("cmbField_%1").arg(c));
        const QList<Field> fields = fieldsFor(m_target);
        for (const Field field : fields)
            choice->addItem(fieldTitle(field), int(field));
        // A column absent from the mapping shows as Ignore.
        choice->setCurrentIndex(int(fields.indexOf(t.mapping.value(c, Field::Ignore))));
        // The new choice goes into the mapping at once. The reread is queued because it rebuilds
        // this table and deletes this box, which is still sending its signal.
        connect(choice, &QComboBox::currentIndexChanged, this, [this, c, choice] {
            m_file.table.mapping[c] = Field(choice->currentData().toInt());
            // The table's layout is rebuilt below; this box goes with it.
            const bool keyboard = choice->hasFocus();
            QMetaObject::invokeMethod(
                this,
                [this, c, keyboard] {
                    reread(true, true);
                    // The keyboard goes on from the row it chose for.
                    if (keyboard) {
                        tblColumns->setCurrentCell(c, 2);
                        tblColumns->setFocus(Qt::OtherFocusReason);
                    }
                },
                Qt::QueuedConnection);
        });
        // Out of the Tab order: the table is one stop, and Enter or Space on
        // a row opens its choice (the table's key filter below).
        choice->setFocusPolicy(Qt::ClickFocus);
        choice->setAccessibleName(QStringLiteral("שדה: ") + m_file.columns.value(c));
        tblColumns->setCellWidget(c, 2, choice);
    }
    tblColumns->resizeColumnsToContents();
}

void ImportPreview::showPlan()
{
    const bool book = m_target == ImportTarget::PhoneBook;
    // At most PreviewRows rows are listed, while the rejected table below lists every reject.
    const int shown = int(std::min<qsizetype>(m_plan.rows.size(), PreviewRows));
    tblRows->setRowCount(shown);
    for (int r = 0; r < shown; ++r) {
        const ImportRow &row = m_plan.rows.at(r);
        setCell(tblRows, r, 0, QString::number(row.record));
        setCell(tblRows, r, 1, actionTitle(row.action));
        // Phone book rows show every contact field; register rows show the number, name and group.
        const QStringList values = book ? QStringList(row.contact.fields.begin(), row.contact.fields.end())
                                        : QStringList{row.entry.number, row.entry.name, row.entry.group};
        for (int v = 0; v < values.size(); ++v)
            setCell(tblRows, r, 2 + v, values.at(v));
    }
    tblRows->resizeColumnsToContents();

    QStringList notes;
    // Rejected rows go to their own table, and reasons given on added or replaced rows become
    // notes under the counts.
    tblRejected->setRowCount(m_plan.count(ImportRow::Reject));
    int rejected = 0;
    for (const ImportRow &row : m_plan.rows) {
        if (row.action == ImportRow::Reject) {
            setCell(tblRejected, rejected, 0, QString::number(row.record));
            setCell(tblRejected, rejected++, 1, row.reason);
        } else if (row.action != ImportRow::Skip && !row.reason.isEmpty()) {
            notes.append(QStringLiteral("רשומה %1: %2").arg(row.record).arg(row.reason));
        }
    }
    tblRejected->resizeColumnToContents(0);

    QString counts = QStringLiteral("להוספה: %1    להחלפה: %2    לדילוג: %3    נדחו: %4")
                         .arg(m_plan.count(ImportRow::Add))
                         .arg(m_plan.count(ImportRow::Replace))
                         .arg(m_plan.count(ImportRow::Skip))
                         .arg(m_plan.count(ImportRow::Reject));
    if (m_plan.stopped)
        counts += QLatin1Char('\n') + m_plan.stopReason;
    for (const QString &note : notes)
        counts += QLatin1Char('\n') + note;
    lblCounts->setText(counts);
    // Import is possible only when the plan did not stop and adds or replaces at least one row.
    // For example, 0 added, 0 replaced and 3 skipped leaves it disabled.
    cmdOK->setEnabled(!m_plan.stopped
                      && (m_plan.count(ImportRow::Add) + m_plan.count(ImportRow::Replace)) > 0);
    cmdSaveRejects->setEnabled(m_plan.count(ImportRow::Reject) > 0);
}

// Writes the plan's rejected rows as CSV; replacing an existing file is left to the file dialog.
void ImportPreview::saveRejects()
{
    const QString path = QFileDialog::getSaveFileName(
        this, QStringLiteral("שמירת השורות שנדחו"), QStringLiteral("rejected.csv"),
        QStringLiteral("CSV (*.csv)"), nullptr, QFileDialog::DontUseNativeDialog);
    if (path.isEmpty())
        return;
    QString error;
    if (!writeFile(path, m_plan.rejectsFile(), &error)) {
        qCWarning(lcWindows).noquote() << "writing the rejected rows failed:" << error;
        Mmsg(QStringLiteral("לא ניתן לכתוב את הקובץ"), MessageButtons::OK, this);
    }
}

// Applies m_plan as last shown and closes with Accepted only when the write succeeds.
void ImportPreview::importRows()
{
    QString error;
    WorkProgress progress(this, QStringLiteral("שמירת הרשומות…"));
    if (!ImportWrite::apply(m_store, m_plan, &error, progress.callback())) {
        if (error.isEmpty()) {
            // Cancelled, before the write or during it: nothing is written, the preview stays.
            lblCounts->setText(QStringLiteral("הייבוא בוטל; דבר לא נשמר"));
            return;
        }
        qCWarning(lcWindows).noquote() << "import failed:" << error;
        Mmsg(Messages::SaveFailed, MessageButtons::OK, this);
        // Another program may have written meanwhile, or the write itself may
        // have reached the store before its answer was lost: the next press
        // writes a plan made against what is stored now.
        readStored();
        // The plan is rebuilt against the reread store, with the user's mapping and header kept.
        reread(true, true);
        return;
    }
    accept();
}

// Loads the entries the plan is checked against, register or phone book by target. On failure only
// a warning is logged, and planning uses whatever the lists hold.
void ImportPreview::readStored()
{
    QString error;
    if (m_target == ImportTarget::PhoneBook)
        m_store.phoneBook().entries(&m_storedBook, &error);
    else
        m_store.registers().entries(registerKind(m_target), &m_storedRegister, &error);
    if (!error.isEmpty())
        qCWarning(lcWindows).noquote() << "reading the entries to import against failed:" << error;
}

// Every other event goes on to QDialog's handling.
bool ImportPreview::eventFilter(QObject *watched, QEvent *event)
{
    // Enter or Space on a row of the columns opens the choice of its field.
    if (watched == tblColumns && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // F2 opens the choice as well.
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space || key == Qt::Key_F2) {
            const int row = tblColumns->currentRow();
            if (auto *choice = qobject_cast<QComboBox *>(tblColumns->cellWidget(row, 2))) {
                choice->setFocus(Qt::OtherFocusReason);
                choice->showPopup();
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
