/*
 * Builds and runs the feature code editor, with one name label and one line box per code slot,
 * placed by slot number. The constructor reads the register's extension numbers, fills the boxes
 * from the store (or from the factory codes when none is open), and then checks them once. After
 * that, each box's textChanged reruns checkTyped, which recomputes the marks and restyles every
 * box. Defaults, import and the context menu change boxes only through putCode, as if typed. Only
 * CmdUpdate_Click writes to the store, passing m_seen and m_filled along so a change made
 * meanwhile elsewhere is reported rather than silently replaced.
 */
#include "windows/codes/CodeEditor.h"

#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/Session.h"

#include "domain/CodeFile.h"
#include "domain/Logging.h"
#include "domain/SafeFile.h"
#include "storage/FieldMerge.h"

#include <QAccessible>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>

namespace {

// These are twip positions passed to twRect. Slots 0–11 run down the right column, 12–23 down the
// middle and 24–35 down the left, so slot / RowsPerColumn must stay below the three edges listed.
constexpr int RowsPerColumn = 12;
constexpr std::array<int, 3> ColumnRightEdges{14595, 10275, 4755};
constexpr int BoxWidth = 1335;
constexpr int BoxHeight = 300;
constexpr int FirstRowTop = 1200;
constexpr int RowPitch = 400;
constexpr int LabelGap = 60;

// For slot 13 (column 1, row 1), left is 10275-1335 = 8940 and top is 1200+400 = 1600, with a size
// of 1335 by 300.
QRect boxRect(int slot)
{
    const int column = slot / RowsPerColumn;
    const int row = slot % RowsPerColumn;
    return twRect(ColumnRightEdges[column] - BoxWidth, FirstRowTop + RowPitch * row, BoxWidth, BoxHeight);
}

// A name fills the space between its box and the next column's box to the left.
QRect labelRect(int slot)
{
    const int column = slot / RowsPerColumn;
    const int row = slot % RowsPerColumn;
    // For slot 0, right is 14595-1335-60 = 13200 and left is 10275+120 = 10395, giving a width of
    // 2805. The left column has no column beyond it, so its names start at 0+120.
    const int right = ColumnRightEdges[column] - BoxWidth - LabelGap;
    const int left =
        (column + 1 < int(ColumnRightEdges.size()) ? ColumnRightEdges[column + 1] : 0) + 2 * LabelGap;
    return twRect(left, FirstRowTop + RowPitch * row, right - left, BoxHeight);
}

// The marks the save question lists; the rest are counted.
constexpr int MarksListed = 10;
// The lines of marks a box's tooltip shows, so that with the two lines after
// them it stays short enough to leave the window's buttons in view.
constexpr int MarkLinesInTip = 4;
// The changes the import question lists.
constexpr int ChangesListed = 12;

// Export and import share this filter.
const QString CodeFileFilter = QStringLiteral("טבלת קודים (*.json)");

// The program's own file dialogs, the same on every desktop.
constexpr QFileDialog::Options FileDialogOptions = QFileDialog::DontUseNativeDialog;

// Puts a bullet and a space before a line; each listed mark or change gets one.
QString bulleted(const QString &line)
{
    return QChar(0x2022) + QLatin1Char(' ') + line;
}

// Zero, one and many each have their own sentence, so the singular wording is never made from the
// plural one.
QString countText(qsizetype count)
{
    if (count == 0)
        return QStringLiteral("לא נמצאו התנגשויות בקודים");
    if (count == 1)
        return QStringLiteral("נמצא סימון אחד בקודים; העבר את העכבר על השדה המסומן לפרטים");
    return QStringLiteral("נמצאו %1 סימונים בקודים; העבר את העכבר על שדה מסומן לפרטים").arg(count);
}

// Gives the slot's factory code. A box counts as changed when its text differs from this code, not
// from the stored one.
QString defaultCode(int slot)
{
    return featureCodeSlots()[slot].defaultCode.toString();
}

} // namespace

const QColor CodeEditor::MarkedColour{255, 210, 210};

CodeEditor::CodeEditor(Session &session, QWidget *parent) : QWidget(parent), m_session(session)
{
    setObjectName(QStringLiteral("frm12code"));
    buildControls();
    // Without a store, or when reading the entries fails, m_extensions stays empty.
    if (m_session.store) {
        QList<RegisterEntry> extensions;
        if (m_session.store->registers().entries(RegisterKind::Extensions, &extensions)) {
            for (const RegisterEntry &entry : extensions)
                m_extensions << entry.number;
        }
    }
    // The order matters. loadCodes fills the boxes before the textChanged connections below exist,
    // so filling does not run the check once per box; checkTyped is called once by hand instead.
    loadCodes();
    checkTyped();
    for (QLineEdit *box : Text1)
        connect(box, &QLineEdit::textChanged, this, &CodeEditor::checkTyped);
}

void CodeEditor::buildControls()
{
    Label2 = new QLabel(QStringLiteral(" עדכון קודים  להפעלת תכונות במערכת"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    Label2->setGeometry(twRect(0, 450, 15105, 600));
    Label2->setFont(Look::arial(18, true));
    Label2->setAlignment(Qt::AlignCenter);
    Label2->setLayoutDirection(Qt::RightToLeft);
    QPalette headingPalette = Label2->palette();
    headingPalette.setColor(QPalette::WindowText, Look::WindowBlue);
    Label2->setPalette(headingPalette);

    const std::array<FeatureCodeSlot, FeatureCodeCount> &names = featureCodeSlots();
    for (int slot = 0; slot < FeatureCodeCount; ++slot) {
        auto *name = new QLabel(names[slot].name.toString(), this);
        name->setObjectName(QStringLiteral("Label1_%1").arg(slot));
        name->setGeometry(labelRect(slot));
        name->setFont(Look::arial(10, false));
        name->setLayoutDirection(Qt::RightToLeft);
        name->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);
        name->setAutoFillBackground(true);
        QPalette namePalette = name->palette();
        namePalette.setColor(QPalette::Window, Look::PanelBlue);
        namePalette.setColor(QPalette::WindowText, Qt::black);
        name->setPalette(namePalette);
        Label1[slot] = name;

        auto *box = new QLineEdit(this);
        box->setObjectName(QStringLiteral("Text1_%1").arg(slot));
        box->setGeometry(boxRect(slot));
        // Six characters at most, enforced by the box's own maxLength.
        box->setMaxLength(6);
        box->setFont(Look::arial(9, true));
        box->setLayoutDirection(Qt::LeftToRight);
        Look::selectAllOnFocus(box);
        // Replaces the standard menu with showContextMenu, which adds a restore-default action for
        // this slot.
        box->setContextMenuPolicy(Qt::CustomContextMenu);
        connect(box, &QWidget::customContextMenuRequested, this,
                [this, slot](const QPoint &position) { showContextMenu(slot, position); });
        // Named by its feature, as the label beside it reads.
        name->setBuddy(box);
        // Trimmed so that any spaces around the label text are not read aloud.
        box->setAccessibleName(names[slot].name.toString().trimmed());
        Text1[slot] = box;
    }
    // This box shows its code but cannot be edited. typedCodes still reads it, so it is checked
    // and saved like the others.
    Text1[FixedSlot]->setEnabled(false);

    lblMarks = new QLabel(this);
    lblMarks->setObjectName(QStringLiteral("lblMarks"));
    // Row 11 ends at 1200+11·400+300 = 5900 twips, so the count sits just below the columns.
    lblMarks->setGeometry(twRect(0, 5925, 15105, 300));
    lblMarks->setFont(Look::arial(10, true));
    lblMarks->setAlignment(Qt::AlignCenter);
    lblMarks->setLayoutDirection(Qt::RightToLeft);

    // Centred across the 15105-twip width, with its left edge at (15105-1935)/2 = 6585.
    CmdUpdate = Look::textButton(this, "CmdUpdate", QStringLiteral("עדכן שינויים"),
                                 twRect((15105 - 1935) / 2, 6240, 1935, 495));
    connect(CmdUpdate, &QAbstractButton::clicked, this, &CodeEditor::CmdUpdate_Click);
    cmdDefaults = Look::textButton(this, "cmdDefaults", QStringLiteral("שחזר ברירת מחדל"),
                                   twRect(3900, 6240, 2400, 495));
    connect(cmdDefaults, &QAbstractButton::clicked, this, &CodeEditor::cmdDefaults_Click);
    cmdExport =
        Look::textButton(this, "cmdExport", QStringLiteral("ייצוא לקובץ"), twRect(8805, 6240, 1935, 495));
    connect(cmdExport, &QAbstractButton::clicked, this, &CodeEditor::cmdExport_Click);
    cmdImport =
        Look::textButton(this, "cmdImport", QStringLiteral("ייבוא מקובץ"), twRect(11025, 6240, 1935, 495));
    connect(cmdImport, &QAbstractButton::clicked, this, &CodeEditor::cmdImport_Click);

    // Down the right column, then the middle, then the left, then the save button.
    for (int slot = 1; slot < FeatureCodeCount; ++slot)
        setTabOrder(Text1[slot - 1], Text1[slot]);
    setTabOrder(Text1[FeatureCodeCount - 1], CmdUpdate);
    setTabOrder(CmdUpdate, cmdDefaults);
    setTabOrder(cmdDefaults, cmdExport);
    setTabOrder(cmdExport, cmdImport);

    // On a shared server only an administrator may change the codes; the
    // server refuses anyone else's save anyway.
    if (m_session.store && !m_session.store->rights().codes) {
        // Export stays enabled, because writing a file changes nothing stored.
        for (PictureButton *button : {CmdUpdate, cmdDefaults, cmdImport}) {
            button->setEnabled(false);
            button->setToolTip(Messages::AdminOnly);
        }
    }
}

void CodeEditor::loadCodes()
{
    // m_seen and m_filled start equal, so hasUnsavedCodes is false until a box is edited.
    m_seen = m_session.store ? m_session.store->codes().codesForEditor() : defaultFeatureCodes();
    m_filled = m_seen;
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        Text1[slot]->setText(m_seen[slot]);
}

FeatureCodeList CodeEditor::typedCodes() const
{
    FeatureCodeList codes;
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        codes[slot] = Text1[slot]->text();
    return codes;
}

void CodeEditor::checkTyped()
{
    const FeatureCodeList codes = typedCodes();
    // Every slot's marks are recomputed from all the typed codes on each keystroke, because an
    // edit in one box can change what another box is marked for.
    m_marks = checkCodes(codes, m_extensions);
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        showBoxState(slot);
    lblMarks->setText(countText(m_marks.size()));
    QPalette palette = lblMarks->palette();
    // The count turns dark red while any mark exists and goes back to the heading blue when none
    // is left.
    palette.setColor(QPalette::WindowText, m_marks.isEmpty() ? Look::WindowBlue : QColor(Qt::darkRed));
    lblMarks->setPalette(palette);
}

void CodeEditor::showBoxState(int slot)
{
    QLineEdit *box = Text1[slot];
    const FeatureCodeList codes = typedCodes();
    // The tip is built in order: up to MarkLinesInTip mark lines, then the changed-from-default
    // line when it applies, then the line on when the code is dialled, which always comes last.
    QStringList tip = markLines(m_marks, slot, codes, MarkLinesInTip);
    const bool marked = !tip.isEmpty();
    const bool changed = box->text() != defaultCode(slot);
    if (changed)
        tip << QStringLiteral("שונה מברירת המחדל (%1)").arg(dialOrder(defaultCode(slot)));
    tip << QStringLiteral("מחויג %1").arg(situationText(slotSituations()[slot].situations));
    box->setToolTip(tip.join(u'\n'));
    // Not by colour alone: a screen reader reads the marks as the box's
    // description, and hears a mark when it appears.
    const QVariant wasMarked = box->property("marked");
    // The property starts out invalid, so the first pass after construction raises no alert. After
    // that, only a change from unmarked to marked alerts, not every keystroke in a box that is
    // already marked.
    box->setProperty("marked", marked);
    box->setAccessibleDescription(tip.join(QStringLiteral(". ")));
    if (marked && wasMarked.isValid() && !wasMarked.toBool()) {
        QAccessibleEvent alert(box, QAccessible::Alert);
        QAccessible::updateAccessibility(&alert);
    }

    // Starts from the window's palette, not the box's, so a colour set on an earlier pass goes
    // away when the mark or the change does.
    QPalette palette = this->palette();
    if (marked)
        palette.setColor(QPalette::Base, MarkedColour);
    if (changed)
        palette.setColor(QPalette::Text, Look::WindowBlue);
    box->setPalette(palette);
    QFont font = box->font();
    // A box whose code is not the factory's is shown in italics as well as in blue.
    font.setItalic(changed);
    box->setFont(font);
}

void CodeEditor::showContextMenu(int slot, const QPoint &position)
{
    QLineEdit *box = Text1[slot];
    QMenu *menu = box->createStandardContextMenu();
    // The menu is built afresh on each right-click and deleted when it closes, so menus do not
    // pile up.
    menu->setAttribute(Qt::WA_DeleteOnClose);
    menu->setLayoutDirection(Qt::RightToLeft);
    menu->addSeparator();
    // The editor is the action's context object, so the lambda is not called once the editor is
    // gone.
    QAction *reset = menu->addAction(QStringLiteral("שחזר ברירת מחדל (%1)").arg(dialOrder(defaultCode(slot))),
                                     this, [this, slot] { putCode(slot, defaultCode(slot)); });
    reset->setObjectName(QStringLiteral("actDefault"));
    // Disabled when the box already holds the factory code.
    reset->setEnabled(box->text() != defaultCode(slot));
    menu->popup(box->mapToGlobal(position));
}

void CodeEditor::putCode(int slot, const QString &code)
{
    // As if typed: the box's undo takes it back.
    QLineEdit *box = Text1[slot];
    // Replacing the selection through editing records the change in the box's undo and emits
    // textChanged, so the check reruns. setText would clear the box's undo history.
    box->selectAll();
    box->insert(code);
}

void CodeEditor::cmdDefaults_Click()
{
    const QString question = QStringLiteral(
        "כל הקודים יחזרו לברירת המחדל של היצרן. דבר לא יישמר עד הלחיצה על \"עדכן שינויים\". להמשיך?");
    if (Mmsg(question, MessageButtons::OKCancel, this) != MessageButton::OK)
        return;
    // Each putCode reruns checkTyped, one pass per slot.
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        putCode(slot, defaultCode(slot));
}

void CodeEditor::cmdExport_Click()
{
    QString path =
        QFileDialog::getSaveFileName(this, QStringLiteral("ייצוא טבלת הקודים"), QStringLiteral("codes.json"),
                                     CodeFileFilter, nullptr, FileDialogOptions);
    if (path.isEmpty())
        return;
    // A name typed without a suffix gets ".json" added, so "mine" becomes "mine.json". A name
    // ending in ".JSON" keeps its case.
    if (!path.endsWith(QLatin1String(".json"), Qt::CaseInsensitive))
        path += QLatin1String(".json");
    // Whole or not at all; the file dialog has asked before replacing a file.
    QString reason;
    // The file holds the codes as typed, whether or not they have been saved.
    if (!SafeFile::write(path, CodeFile::write(typedCodes()), SafeFile::Existing::Replace, &reason)) {
        qCWarning(lcWindows).noquote() << "cannot write" << path << ":" << reason;
        Mmsg(QStringLiteral("לא ניתן לכתוב את הקובץ"), MessageButtons::OK, this);
    }
}

void CodeEditor::cmdImport_Click()
{
    const QString path = QFileDialog::getOpenFileName(this, QStringLiteral("ייבוא טבלת קודים"), QString(),
                                                      CodeFileFilter, nullptr, FileDialogOptions);
    if (path.isEmpty())
        return;
    QFile in(path);
    FeatureCodeList incoming;
    QString reason;
    if (!in.open(QIODevice::ReadOnly)) {
        Mmsg(QStringLiteral("לא ניתן לקרוא את הקובץ"), MessageButtons::OK, this);
        return;
    }
    // Reads one byte past CodeFile::MaxSize, so read can see that a file is longer than the limit.
    if (!CodeFile::read(in.read(CodeFile::MaxSize + 1), &incoming, &reason)) {
        Mmsg(reason, MessageButtons::OK, this);
        return;
    }
    // Compares the file with the boxes as typed, not with the stored codes.
    const QList<CodeChange> changes = codeChanges(typedCodes(), incoming);
    if (changes.isEmpty()) {
        Mmsg(QStringLiteral("הקודים בקובץ זהים לקודים שבחלון"), MessageButtons::OK, this);
        return;
    }
    // What changes and what the new table would mark, before any box changes.
    QStringList lines{QStringLiteral("בקובץ %1 קודים שונים מהקודים שבחלון:").arg(changes.size())};
    // With 15 changes, 12 are listed and a line counting the other 3 follows.
    for (qsizetype at = 0; at < std::min<qsizetype>(changes.size(), ChangesListed); ++at) {
        const CodeChange &change = changes[at];
        lines << bulleted(QStringLiteral("%1: %2 ← %3")
                              .arg(featureCodeSlots()[change.slot].name.toString(), dialOrder(change.from),
                                   dialOrder(change.to)));
    }
    if (changes.size() > ChangesListed)
        lines << QStringLiteral("ועוד %1").arg(changes.size() - ChangesListed);
    // The incoming table is checked before any box changes, so the question can say how many marks
    // it would bring.
    const QList<CodeMark> marks = checkCodes(incoming, m_extensions);
    if (!marks.isEmpty())
        lines << (marks.size() == 1 ? QStringLiteral("בקודים החדשים יהיה סימון אחד.")
                                    : QStringLiteral("בקודים החדשים יהיו %1 סימונים.").arg(marks.size()));
    lines << QString() << QStringLiteral("למלא את השדות? דבר לא יישמר עד הלחיצה על \"עדכן שינויים\".");
    if (Mmsg(lines.join(u'\n'), MessageButtons::OKCancel, this) != MessageButton::OK)
        return;
    // Only the slots that differ are filled, each through putCode, so each box can be undone on
    // its own.
    for (const CodeChange &change : changes)
        putCode(change.slot, change.to);
}

void CodeEditor::CmdUpdate_Click()
{
    const FeatureCodeList codes = typedCodes();
    // Marks only lead to a question; with none, the save goes straight on.
    if (!m_marks.isEmpty()) {
        QStringList lines;
        // At most MarksListed marks are listed, so 13 marks give 10 lines plus a count of 3 more.
        for (qsizetype at = 0; at < std::min<qsizetype>(m_marks.size(), MarksListed); ++at)
            lines << bulleted(m_marks[at].text(codes));
        if (m_marks.size() > MarksListed)
            lines << QStringLiteral("ועוד %1 סימונים").arg(m_marks.size() - MarksListed);
        const QString found = m_marks.size() == 1
                                  ? QStringLiteral("בקודים נמצא סימון אחד:")
                                  : QStringLiteral("בקודים נמצאו %1 סימונים:").arg(m_marks.size());
        const QString question = found + u'\n' + lines.join(u'\n') + QStringLiteral("\n\nהאם לשמור בכל זאת?");
        if (Mmsg(question, MessageButtons::OKCancel, this) != MessageButton::OK)
            return;
    }
    // Nothing is written over codes another program saved since the editor
    // opened; the typed codes stay in the boxes for another try.
    const FeatureCodeList merged = FieldMerge::merge(m_filled, codes, m_seen);
    // m_seen goes in as what the store held when the boxes were filled. With no store open, the
    // result is Failed without any call.
    const ChangeResult saved =
        m_session.store ? m_session.store->codes().saveCodes(m_seen, merged) : ChangeResult::Failed;
    if (saved == ChangeResult::Changed) {
        // Another press writes the codes the user typed over the ones stored
        // now; the boxes the user did not touch show the stored codes.
        const FeatureCodeList before = m_seen;
        // m_seen moves to the codes stored now, so the next press is measured against them.
        m_seen = m_session.store->codes().codesForEditor();
        QStringList theirs; // the codes the other program changed
        for (int slot = 0; slot < FeatureCodeCount; ++slot) {
            // theirs collects the names of the slots whose stored code differs from the one read
            // before.
            if (m_seen[size_t(slot)] != before[size_t(slot)])
                theirs << featureCodeSlots()[size_t(slot)].name.toString();
            // A box whose typed code still equals what it was filled with was not touched, so it
            // takes the new stored code. For example, with a box filled with 11 and 12 stored now,
            // an untouched box shows 12, but a box where 15 was typed keeps 15.
            if (codes[size_t(slot)] == m_filled[size_t(slot)]) {
                m_filled[size_t(slot)] = m_seen[size_t(slot)];
                Text1[slot]->setText(m_seen[size_t(slot)]);
            }
        }
        const QString told = Messages::CodesChanged + u'\n' + Messages::changedElsewhere(theirs);
        Mmsg(told + QStringLiteral("לחיצה נוספת על \"עדכן שינויים\" תשמור את מה שהוקלד"), MessageButtons::OK,
             this);
        return;
    }
    // Any result other than Done or Changed ends here with the save-failure message, and the boxes
    // are left as typed.
    if (saved != ChangeResult::Done) {
        Mmsg(Messages::SaveFailed, MessageButtons::OK, this);
        return;
    }
    // After a save, m_seen, m_filled and the session's codes all take the merged codes, which are
    // the ones now stored.
    m_seen = merged;
    m_filled = merged;
    m_session.FeatureCodes = merged;
    emit codesSaved();
}

void CodeEditor::paintEvent(QPaintEvent *)
{
    // Only the window's background is painted here; the child widgets paint themselves.
    QPainter painter(this);
    Look::paintChildWindow(painter, rect());
}
