#include "windows/main/frm01Main.h"

#include "domain/Logging.h"
#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Literal.h"
#include "storage/IndexedStore.h"
#include "storage/OpenStore.h"
#include "widgets/FoundList.h"
#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "widgets/frm42MSG.h"
#include "windows/Messages.h"
#include "windows/codes/frm12code.h"
#include "windows/guide/GuideWindow.h"
#include "windows/guide/ReferenceTables.h"
#include "windows/guide/TopicTree.h"
#include "windows/phonebook/frm13Book.h"
#include "windows/registers/Frm09UpDate.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QShortcut>
#include <QSvgWidget>
#include <QTimer>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

namespace {

// The main window's client area, and the two bars docked to its edges.
constexpr int ClientWidth = 15105;
constexpr int ClientHeight = 9240;
constexpr int TopBarHeight = 735;
constexpr int BottomBarHeight = 630;

constexpr qreal TitlePointSize = 20.25;

const QColor AreaGrey(192, 192, 192);
const QColor LineBlue(0, 0, 255);

// The search field sits between the title and the buttons.
constexpr QRect FindPlace(5700, 150, 2580, 435); // in twips
// The list shows the best of each group; counts say how many more.
constexpr int BestPerGroup = 50;

// Before this day the company label shows in the bottom bar.
const QDate ZerakonUntil(2008, 7, 7);

QWidget *whiteBar(QWidget *parent, const char *name, int height)
{
    auto *bar = new QWidget(parent);
    bar->setObjectName(QString::fromLatin1(name));
    bar->setFixedHeight(tw(height));
    QPalette palette = bar->palette();
    palette.setColor(QPalette::Window, Qt::white);
    bar->setPalette(palette);
    bar->setAutoFillBackground(true);
    return bar;
}

} // namespace

frm01Main::frm01Main(MainWindowOptions options)
{
    m_session.programFolder =
        options.programFolder.isEmpty() ? QCoreApplication::applicationDirPath() : options.programFolder;
    setObjectName(QStringLiteral("frm01Main"));
    setWindowTitle(QStringLiteral("Vantiro TDA\\TDE\\NCP"));
    setWindowIcon(QIcon(QStringLiteral(":/icons/app.svg")));
    // No maximise box, and one fixed size: together they hold the window at its size.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                   | Qt::WindowMinimizeButtonHint | Qt::WindowCloseButtonHint);
    setFixedSize(tw(ClientWidth), tw(ClientHeight));

    auto *client = new QWidget(this);
    auto *layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    setCentralWidget(client);

    buildTopBar();
    mdiArea = new QMdiArea(client);
    mdiArea->setObjectName(QStringLiteral("mdiArea"));
    mdiArea->setBackground(AreaGrey);
    mdiArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    mdiArea->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    buildBottomBar();

    layout->addWidget(Picture1);
    layout->addWidget(mdiArea, 1);
    layout->addWidget(Picture3);
    buildSearch();

    runStartup(options.today.isValid() ? options.today : QDate::currentDate());
}

frm01Main::~frm01Main()
{
    // The windows inside hold the session: they go before it does.
    delete takeCentralWidget();
}

void frm01Main::buildTopBar()
{
    Picture1 = whiteBar(centralWidget(), "Picture1", TopBarHeight);

    lblPBXtype = new QLabel(QStringLiteral("TDA / TDE / NCP"), Picture1);
    lblPBXtype->setObjectName(QStringLiteral("lblPBXtype"));
    lblPBXtype->setGeometry(twRect(300, 120, 5295, 495));
    lblPBXtype->setFont(Look::arial(TitlePointSize, true));
    lblPBXtype->setLayoutDirection(Qt::RightToLeft);
    lblPBXtype->setAlignment(Qt::AlignRight | Qt::AlignAbsolute | Qt::AlignVCenter);

    const auto button = [this](const char *name, int left, int width, const QString &tip,
                               const QString &picture) {
        auto *b = Look::hoverButton(Picture1, name, twRect(left, 0, width, TopBarHeight));
        b->setToolTip(tip);
        if (!picture.isEmpty())
            b->setPicture(QIcon(picture), QSize(32, 32));
        return b;
    };
    // Left to right: phone book, register, code editor, guide, exit; a reader
    // from the right meets exit first and the guide second.
    cmdPhoneB = button("cmdPhoneB", 8400, 1335, QStringLiteral("ספר טלפונים"),
                       QStringLiteral(":/icons/phonebook.svg"));
    cmdList = button("cmdList", 9720, 1335, QStringLiteral("רשימת קווים ושלוחות"),
                     QStringLiteral(":/icons/list.svg"));
    cmdCodes =
        button("cmdCodes", 11040, 1335, QStringLiteral("קודי הפעלה"), QStringLiteral(":/icons/codes.svg"));
    cmdTDA = button("cmdTDA", 12360, 1335, QStringLiteral("הוראות הפעלה"), QString());
    cmdTDA->setFont(Look::arial(12));
    cmdExit = button("cmdExit", 13680, 1440, QStringLiteral("יציאה"), QStringLiteral(":/icons/exit.svg"));

    connect(cmdTDA, &QAbstractButton::clicked, this, &frm01Main::cmdTDA_Click);
    connect(cmdList, &QAbstractButton::clicked, this, &frm01Main::cmdList_Click);
    connect(cmdPhoneB, &QAbstractButton::clicked, this, &frm01Main::cmdPhoneB_Click);
    connect(cmdCodes, &QAbstractButton::clicked, this, &frm01Main::cmdCodes_Click);
    connect(cmdExit, &QAbstractButton::clicked, this, &QWidget::close);

    Timer1 = new QTimer(Picture1);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setInterval(300);
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &frm01Main::Timer1_Timer);
}

void frm01Main::buildSearch()
{
    txtFind = Look::entryBox(Picture1, "txtFind", 0,
                             twRect(FindPlace.x(), FindPlace.y(), FindPlace.width(), FindPlace.height()));
    txtFind->setFont(Look::arial(11));
    txtFind->setPlaceholderText(QStringLiteral("חיפוש (Ctrl+F)"));
    txtFind->setToolTip(QStringLiteral("חיפוש בהוראות ההפעלה, ברשימת השלוחות והקווים ובספר הטלפונים"));
    txtFind->setClearButtonEnabled(true);
    txtFind->installEventFilter(this);
    connect(txtFind, &QLineEdit::textEdited, this, &frm01Main::runSearch);

    // Over the client area, under the field; hidden until there is something to show.
    lstFound = new FoundList(centralWidget());
    lstFound->setObjectName(QStringLiteral("lstFound"));
    lstFound->hide();
    connect(lstFound, &FoundList::chosen, this, &frm01Main::openFound);

    // From any window: Ctrl+F, and "/" where no text field takes it as a letter.
    auto *find = new QShortcut(QKeySequence::Find, this, this, &frm01Main::focusSearch);
    find->setContext(Qt::WindowShortcut);
    auto *slash = new QShortcut(QKeySequence(Qt::Key_Slash), this, this, &frm01Main::focusSearch);
    slash->setContext(Qt::WindowShortcut);
}

void frm01Main::focusSearch()
{
    txtFind->setFocus(Qt::ShortcutFocusReason);
    txtFind->selectAll();
    if (!txtFind->text().trimmed().isEmpty())
        runSearch();
}

void frm01Main::runSearch()
{
    const QString text = txtFind->text();
    if (text.trimmed().isEmpty()) {
        lstFound->hide();
        return;
    }
    Search::SearchIndex &index = m_session.searchIndex;
    // The codes as they are now: the code editor may have saved new ones.
    index.setCodes(m_session.FeatureCodes);
    // The entries are read at the first search, and again when another
    // program has written the data since; this program's own writes
    // reach the index through the store.
    const quint64 othersChanges = m_session.store ? m_session.store->othersChanges() : 0;
    if (m_session.store
        && (!index.hasEntries() || othersChanges != m_othersChanges || m_searchEntriesStale)) {
        m_othersChanges = othersChanges;
        m_searchEntriesStale = false;
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        QString error;
        if (!loadSearchEntries(*m_session.store, &index, &error))
            qCWarning(lcWindows).noquote() << "the search cannot read the entries:" << error;
        QGuiApplication::restoreOverrideCursor();
    }
    const Family &shown = guide() ? guide()->shownFamily() : families().front();
    m_results = index.search(text, shown, BestPerGroup);

    QList<FoundList::Row> rows;
    m_foundRows.clear();
    for (const Search::ResultGroup &group : m_results.groups) {
        if (group.total == 0)
            continue;
        rows.append({FoundList::Row::Heading,
                     Search::groupTitle(group.group, shown) + QStringLiteral(" (%1)").arg(group.total),
                     {},
                     {},
                     {}});
        for (const Search::Result &result : group.results) {
            FoundList::Row row{FoundList::Row::Item, result.title.text, {}, result.detail.text, {}};
            // Topics of another family say which.
            const QString prefix = group.group == Search::Group::OtherFamilies
                                       ? Search::familyName(*result.family) + QStringLiteral(" - ")
                                       : QString();
            row.title.prepend(prefix);
            for (const Search::Span &span : result.title.marks)
                row.titleMarks.append({span.start + prefix.size(), span.length});
            for (const Search::Span &span : result.detail.marks)
                row.detailMarks.append({span.start, span.length});
            m_foundRows.insert(int(rows.size()), result);
            rows.append(row);
        }
        if (group.total > group.results.size())
            rows.append({FoundList::Row::Note,
                         QStringLiteral("ועוד %1").arg(group.total - group.results.size()),
                         {},
                         {},
                         {}});
    }
    if (rows.isEmpty())
        rows.append({FoundList::Row::Note, QStringLiteral("לא נמצאו תוצאות"), {}, {}, {}});
    lstFound->setRows(rows);
    placeFoundList();
}

void frm01Main::placeFoundList()
{
    // Under the field, its right edge a little past the field's, reaching left.
    const QRect field(txtFind->mapTo(centralWidget(), QPoint(0, 0)), txtFind->size());
    const int right = qMin(field.right() + tw(1200), centralWidget()->width() - 8);
    const int top = Picture1->height();
    const int height = lstFound->heightFor(mdiArea->height() - 8);
    lstFound->setGeometry(8, top, right - 8, height);
    lstFound->show();
    lstFound->raise();
}

void frm01Main::openFound(int row)
{
    const auto found = m_foundRows.constFind(row);
    if (found == m_foundRows.cend())
        return;
    const Search::Result result = *found;
    lstFound->hide();
    switch (result.group) {
    case Search::Group::FamilyOnShow:
    case Search::Group::OtherFamilies:
        cmdTDA_Click();
        if (GuideWindow *tda = guide()) {
            tda->showFound(*result.family, result.topic, m_results.query);
            tda->topics().setFocus();
        }
        return;
    case Search::Group::Extensions:
    case Search::Group::Lines:
        cmdList_Click();
        if (Frm09UpDate *window = registerWindow()) {
            window->showEntry(result.group == Search::Group::Lines ? RegisterKind::Lines
                                                                   : RegisterKind::Extensions,
                              result.id);
            window->GridData->setFocus();
        }
        return;
    case Search::Group::PhoneBook:
        cmdPhoneB_Click();
        if (frm13Book *book = phoneBook()) {
            book->showEntry(result.id);
            book->List1->setFocus();
        }
        return;
    }
}

bool frm01Main::searchKey(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Down:
    case Qt::Key_Up:
    case Qt::Key_PageDown:
    case Qt::Key_PageUp: {
        if (lstFound->isHidden()) {
            runSearch();
            return true;
        }
        const int page = qMax(1, lstFound->height() / 48);
        const int step = event->key() == Qt::Key_Down       ? 1
                         : event->key() == Qt::Key_Up       ? -1
                         : event->key() == Qt::Key_PageDown ? page
                                                            : -page;
        lstFound->moveCurrent(step);
        return true;
    }
    case Qt::Key_Return:
    case Qt::Key_Enter:
        if (!lstFound->isHidden())
            openFound(lstFound->currentRowIndex());
        return true;
    case Qt::Key_Escape:
        // First the list goes, then the text.
        if (!lstFound->isHidden())
            lstFound->hide();
        else
            txtFind->clear();
        return true;
    default:
        return false;
    }
}

void frm01Main::buildBottomBar()
{
    Picture3 = whiteBar(centralWidget(), "Picture3", BottomBarHeight);

    auto *banner = new QSvgWidget(QStringLiteral(":/banner.svg"), Picture3);
    banner->setObjectName(QStringLiteral("banner"));
    banner->setGeometry(0, 0, tw(ClientWidth), tw(BottomBarHeight));

    Line1 = new QWidget(Picture3);
    Line1->setObjectName(QStringLiteral("Line1"));
    Line1->setGeometry(0, 0, tw(16000), 3);
    QPalette linePalette = Line1->palette();
    linePalette.setColor(QPalette::Window, LineBlue);
    Line1->setPalette(linePalette);
    Line1->setAutoFillBackground(true);

    imgHand = Look::handPicture(Picture3);

    lblLogo = new QLabel(Picture3);
    lblLogo->setObjectName(QStringLiteral("lblLogo"));
    lblLogo->setGeometry(twRect(360, 120, 2295, 495));
    lblLogo->setAttribute(Qt::WA_TranslucentBackground);
    lblLogo->setToolTip(QString::fromLatin1(MakerWebAddress));
    lblLogo->installEventFilter(this);

    lblZerakon = new QLabel(QStringLiteral("Zerakon"), Picture3);
    lblZerakon->setObjectName(QStringLiteral("lblZerakon"));
    lblZerakon->setGeometry(twRect(13200, 120, 1695, 375));
    lblZerakon->setFont(Look::arial(14.25));
    lblZerakon->setAlignment(Qt::AlignCenter);
    lblZerakon->setLayoutDirection(Qt::RightToLeft);
    lblZerakon->setAttribute(Qt::WA_TranslucentBackground);
    lblZerakon->hide();
}

void frm01Main::runStartup(const QDate &today)
{
    cmdTDA->setText(QStringLiteral("הוראות") + QStringLiteral("\r\n") + QStringLiteral("הפעלה"));
    lblLogo->setCursor(Look::handCursor(imgHand));
    if (today < ZerakonUntil)
        lblZerakon->show();

    // One trap covers opening the file and reading the codes: on any failure the
    // codes fall back, the tables stay empty and the guide does not open by itself.
    m_startupSucceeded = loadData();
    if (!m_startupSucceeded) {
        qCWarning(lcWindows) << "start-up could not read the data file's codes; the guide stays closed";
        startupFallback();
        return;
    }
    // The reference tables live in the guide window. They are filled as soon as
    // the main window has first painted (so that it appears without waiting for
    // the guide), well before the timer shows the guide.
    Picture1->installEventFilter(this);
    Timer1->start();
}

bool frm01Main::loadData()
{
    QString error;
    std::unique_ptr<DataStore> data = openDataStore(m_session.programFolder, &error);
    if (!data)
        return false;
    // Every window writes through it, so the search follows their changes.
    m_session.store = std::make_unique<IndexedStore>(std::move(data), &m_session.searchIndex);
    m_session.store->setChangeListener([this](int changes) { storeChanged(changes); });
    FeatureCodeList codes;
    if (!m_session.store->codes().readCodes(&codes, &error)) {
        // A server out of reach with no codes kept from before: the guide
        // works with the factory codes until it answers.
        if (m_session.store->unreachable().isEmpty())
            return false;
        codes = defaultFeatureCodes();
    }
    m_session.FeatureCodes = codes;
    return true;
}

void frm01Main::storeChanged(int changes)
{
    if (changes & StoreChange::Codes) {
        FeatureCodeList codes;
        if (m_session.store->codes().readCodes(&codes) && codes != m_session.FeatureCodes) {
            m_session.FeatureCodes = codes;
            if (GuideWindow *tda = guide())
                tda->redrawPage();
        }
    }
    if (changes & (StoreChange::Register | StoreChange::Connection)) {
        if (Frm09UpDate *window = registerWindow())
            window->refill();
    }
    // Only this user changes their phone book: it is read again only when
    // the server comes back.
    if (changes & StoreChange::Connection) {
        if (frm13Book *book = phoneBook(); book && m_session.store->unreachable().isEmpty())
            book->Fill_listB();
    }
    // The search reads the entries anew at its next use, not at every
    // change another desk makes.
    if (changes & StoreChange::Register)
        m_searchEntriesStale = true;
}

void frm01Main::loadReferenceTables()
{
    // After a failed start-up the tables stay empty.
    if (m_tablesFilled || !m_startupSucceeded)
        return;
    m_tablesFilled = true;
    // Loaded unseen, and filled in this order: letters, programmable keys,
    // personal programming.
    loadGuide();
    FillLetterTable();
    FillProgButtons();
    FillTklali();
}

void frm01Main::startupFallback()
{
    // Every slot takes what the editor would show: the stored codes when they
    // can be read in full, the defaults otherwise.
    FeatureCodeList codes;
    if (m_session.store && m_session.store->codes().readCodes(&codes))
        m_session.FeatureCodes = codes;
    else
        m_session.FeatureCodes = defaultFeatureCodes();
}

void frm01Main::setTitle(const QString &title)
{
    // The longest title does not fit the label at the bar's type size: it
    // takes the largest size that shows it whole.
    QFont font = Look::arial(TitlePointSize, true);
    while (font.pointSizeF() > 8 && QFontMetricsF(font).horizontalAdvance(title) > lblPBXtype->width())
        font.setPointSizeF(font.pointSizeF() - 0.25);
    lblPBXtype->setFont(font);
    lblPBXtype->setText(title);
}

void frm01Main::Timer1_Timer()
{
    Timer1->stop();
    // Showing the guide closes the register, the phone book and the code
    // editor: not under a dialog of theirs that is still up. It waits for it.
    if (QApplication::activeModalWidget()) {
        Timer1->start();
        return;
    }
    cmdTDA_Click();
}

void frm01Main::cmdTDA_Click()
{
    setTitle(QStringLiteral("TDA / TDE / NCP"));
    loadReferenceTables();
    loadGuide();
    // Start-up loads it before the main window is laid out: it takes the client area when shown.
    m_guide->setGeometry(QRect(QPoint(0, 0), mdiArea->viewport()->size()));
    m_guide->show();
    m_guide->raise();
    mdiArea->setActiveSubWindow(m_guide);
    // Whatever family is chosen, until a family button or a topic writes it.
    guide()->setHeading(QStringLiteral("טלפוני IP מסדרת NT"));
    closeGroupWindowsExcept(GroupWindowCount);
}

void frm01Main::cmdList_Click()
{
    showGroupWindow(RegisterWindow, QStringLiteral("רשימת קווים ושלוחות"),
                    [this] { return new Frm09UpDate(m_session); });
}

void frm01Main::cmdPhoneB_Click()
{
    showGroupWindow(PhoneBookWindow, QStringLiteral("ספר טלפונים"),
                    [this] { return new frm13Book(m_session); });
}

void frm01Main::cmdCodes_Click()
{
    showGroupWindow(CodeEditorWindow, QStringLiteral("עדכון קודים להפעלת המרכזיה"), [this] {
        auto *editor = new frm12code(m_session);
        // The page on show prints the new codes at once.
        connect(editor, &frm12code::codesSaved, this, [this] {
            if (GuideWindow *tda = guide())
                tda->redrawPage();
        });
        return editor;
    });
}

void frm01Main::showGroupWindow(GroupWindow kind, const QString &title,
                                const std::function<QWidget *()> &make)
{
    // These windows work on the data file; without it they do not open.
    if (!m_session.store) {
        Mmsg(Messages::NoDataFile, 1, this);
        return;
    }
    setTitle(title);
    if (!m_group[kind])
        m_group[kind] = showInArea(make());
    m_group[kind]->show();
    m_group[kind]->raise();
    mdiArea->setActiveSubWindow(m_group[kind]);
    closeGroupWindowsExcept(kind);
}

QMdiSubWindow *frm01Main::showInArea(QWidget *window)
{
    QMdiSubWindow *sub = addToArea(window);
    sub->show();
    return sub;
}

QMdiSubWindow *frm01Main::addToArea(QWidget *window)
{
    // Child windows sit borderless at the top-left corner of the client area.
    QMdiSubWindow *sub = mdiArea->addSubWindow(window, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setGeometry(QRect(QPoint(0, 0), mdiArea->viewport()->size()));
    return sub;
}

void frm01Main::loadGuide()
{
    // Once loaded, the guide stays loaded for the life of the program.
    if (!m_guide) {
        m_guide = addToArea(new GuideWindow(m_session));
        m_guide->hide();
    }
}

void frm01Main::closeGroupWindowsExcept(GroupWindow keep)
{
    for (int kind = 0; kind < GroupWindowCount; ++kind) {
        if (kind != keep && m_group[kind]) {
            m_group[kind]->close();
            m_group[kind] = nullptr;
        }
    }
}

QMdiSubWindow *frm01Main::openGroupWindow() const
{
    for (const auto &window : m_group) {
        if (window)
            return window;
    }
    return nullptr;
}

Frm09UpDate *frm01Main::registerWindow() const
{
    return m_group[RegisterWindow] ? qobject_cast<Frm09UpDate *>(m_group[RegisterWindow]->widget()) : nullptr;
}

frm13Book *frm01Main::phoneBook() const
{
    return m_group[PhoneBookWindow] ? qobject_cast<frm13Book *>(m_group[PhoneBookWindow]->widget()) : nullptr;
}

frm12code *frm01Main::codeEditor() const
{
    return m_group[CodeEditorWindow] ? qobject_cast<frm12code *>(m_group[CodeEditorWindow]->widget())
                                     : nullptr;
}

GuideWindow *frm01Main::guide() const
{
    return m_guide ? qobject_cast<GuideWindow *>(m_guide->widget()) : nullptr;
}

void frm01Main::FillLetterTable()
{
    if (GuideWindow *tda = guide())
        tda->tables().FillLetterTable();
}

void frm01Main::FillProgButtons()
{
    if (GuideWindow *tda = guide())
        tda->tables().FillProgButtons();
}

void frm01Main::FillTklali()
{
    if (GuideWindow *tda = guide())
        tda->tables().FillTklali();
}

bool frm01Main::ExecuteLink(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool frm01Main::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtFind) {
        if (event->type() == QEvent::KeyPress && searchKey(static_cast<QKeyEvent *>(event)))
            return true;
        // A click elsewhere puts the list away; the list itself takes no focus.
        if (event->type() == QEvent::FocusOut) {
            const auto reason = static_cast<QFocusEvent *>(event)->reason();
            if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
                lstFound->hide();
        }
    }
    if (watched == lblLogo && event->type() == QEvent::MouseButtonRelease) {
        ExecuteLink(QString::fromLatin1(MakerWebAddress));
        return true;
    }
    if (watched == Picture1 && event->type() == QEvent::Paint) {
        // The window has begun to appear: the tables are filled right after this paint.
        Picture1->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &frm01Main::loadReferenceTables, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void frm01Main::closeEvent(QCloseEvent *event)
{
    // The child windows unload first, each with its own logic; then the data file is released.
    mdiArea->closeAllSubWindows();
    for (QMdiSubWindow *sub : mdiArea->subWindowList()) {
        if (sub->isVisible()) { // a child refused to close
            event->ignore();
            return;
        }
    }
    m_session.store.reset();
    event->accept();
}
