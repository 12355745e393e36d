#include "windows/main/MainWindow.h"

#include "domain/Logging.h"
#include "domain/guide/FamilyTrees.h"
#include "domain/guide/Literal.h"
#include "widgets/FocusMark.h"
#include "widgets/Grid.h"
#include "widgets/Look.h"
#include "widgets/MessageDialog.h"
#include "widgets/PictureButton.h"
#include "widgets/Twips.h"
#include "windows/Messages.h"
#include "windows/codes/CodeEditor.h"
#include "windows/guide/GuideWindow.h"
#include "windows/guide/ReferenceTables.h"
#include "windows/guide/TopicTree.h"
#include "windows/main/DataOpening.h"
#include "windows/main/SearchBar.h"
#include "windows/main/SearchEntries.h"
#include "windows/main/TabbingSubWindow.h"
#include "windows/main/TopBar.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/RegisterWindow.h"

#include <QApplication>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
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
constexpr int BottomBarHeight = 630;

const QColor AreaGrey(192, 192, 192);
const QColor LineBlue(0, 0, 255);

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

const QString UnsavedCodesQuestion =
    QStringLiteral("הקודים שהוקלדו לא נשמרו. לסגור את החלון בלי לשמור אותם?");

} // namespace

MainWindow::MainWindow(MainWindowOptions options)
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

    Timer1->setInterval(options.guideDelayMs);
    runStartup(options.today.isValid() ? options.today : QDate::currentDate());
}

MainWindow::~MainWindow()
{
    // The windows inside hold the session: they go before it does.
    delete takeCentralWidget();
}

void MainWindow::buildTopBar()
{
    m_topBar = new TopBar(centralWidget());
    Picture1 = m_topBar;
    cmdPhoneB = m_topBar->button(TopBar::PhoneBook);
    cmdList = m_topBar->button(TopBar::Register);
    cmdCodes = m_topBar->button(TopBar::Codes);
    cmdTDA = m_topBar->button(TopBar::Guide);
    cmdExit = m_topBar->button(TopBar::Exit);
    connect(m_topBar, &TopBar::clicked, this, [this](TopBar::Button which) {
        switch (which) {
        case TopBar::PhoneBook:
            cmdPhoneB_Click();
            break;
        case TopBar::Register:
            cmdList_Click();
            break;
        case TopBar::Codes:
            cmdCodes_Click();
            break;
        case TopBar::Guide:
            cmdTDA_Click();
            break;
        case TopBar::Exit:
            close();
            break;
        case TopBar::ButtonCount:
            break;
        }
    });

    Timer1 = new QTimer(Picture1);
    Timer1->setObjectName(QStringLiteral("Timer1"));
    Timer1->setSingleShot(true);
    connect(Timer1, &QTimer::timeout, this, &MainWindow::Timer1_Timer);
}

void MainWindow::buildSearch()
{
    m_search = new SearchBar(m_session, Picture1, centralWidget(), mdiArea, [this]() -> const Family & {
        return guide() ? guide()->shownFamily() : families().front();
    });
    connect(m_search, &SearchBar::topicChosen, this, &MainWindow::showTopic);
    connect(m_search, &SearchBar::entryChosen, this, &MainWindow::showEntry);

    // Tab reads the top bar as its buttons are read, from the right: exit,
    // the guide, the codes, the register, the phone book, then the search.
    QWidget *previous = cmdExit;
    for (QWidget *next : std::initializer_list<QWidget *>{cmdTDA, cmdCodes, cmdList, cmdPhoneB,
                                                          Picture1->findChild<QLineEdit *>("txtFind")}) {
        setTabOrder(previous, next);
        previous = next;
    }

    // From any window: Ctrl+F, and "/" where no text field takes it as a letter.
    auto *find = new QShortcut(QKeySequence::Find, this, this, &MainWindow::focusSearch);
    find->setContext(Qt::WindowShortcut);
    auto *slash = new QShortcut(QKeySequence(Qt::Key_Slash), this, this, &MainWindow::focusSearch);
    slash->setContext(Qt::WindowShortcut);
}

void MainWindow::focusSearch()
{
    m_search->focusSearch();
}

void MainWindow::showTopic(const Family *family, const QString &topic, const Search::Query &query)
{
    cmdTDA_Click();
    if (GuideWindow *tda = guide()) {
        tda->showFound(*family, topic, query);
        tda->topics().setFocus();
    }
}

void MainWindow::showEntry(Search::Group group, EntryId id)
{
    if (group == Search::Group::PhoneBook) {
        cmdPhoneB_Click();
        if (::PhoneBookWindow *book = phoneBook()) {
            book->showEntry(id);
            book->List1->setFocus();
        }
        return;
    }
    cmdList_Click();
    if (::RegisterWindow *window = registerWindow()) {
        window->showEntry(group == Search::Group::Lines ? RegisterKind::Lines : RegisterKind::Extensions, id);
        window->GridData->setFocus();
    }
}

void MainWindow::buildBottomBar()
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
    // A link like the guide's: reached by Tab, opened with Enter or Space.
    lblLogo->setFocusPolicy(Qt::StrongFocus);
    lblLogo->setAccessibleName(QStringLiteral("אתר היצרן"));
    lblLogo->setAccessibleDescription(QString::fromLatin1(MakerWebAddress));
    FocusMark::attach(lblLogo);

    lblZerakon = new QLabel(QStringLiteral("Zerakon"), Picture3);
    lblZerakon->setObjectName(QStringLiteral("lblZerakon"));
    lblZerakon->setGeometry(twRect(13200, 120, 1695, 375));
    lblZerakon->setFont(Look::arial(14.25));
    lblZerakon->setAlignment(Qt::AlignCenter);
    lblZerakon->setLayoutDirection(Qt::RightToLeft);
    lblZerakon->setAttribute(Qt::WA_TranslucentBackground);
    lblZerakon->hide();
}

void MainWindow::runStartup(const QDate &today)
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
        m_session.FeatureCodes = DataOpening::fallbackCodes(m_session.store.get());
        return;
    }
    // The reference tables live in the guide window. They are filled as soon as
    // the main window has first painted (so that it appears without waiting for
    // the guide), well before the timer shows the guide.
    Picture1->installEventFilter(this);
    Timer1->start();
}

bool MainWindow::loadData()
{
    QString message;
    std::unique_ptr<DataStore> data = DataOpening::open(m_session.programFolder, nullptr, &message);
    if (!data) {
        // A file of a newer program: the user learns why nothing is shown.
        if (!message.isEmpty())
            Mmsg(message, MessageButtons::OK, this);
        return false;
    }
    // Opened, with something the user must hear (a password others may read).
    if (!message.isEmpty())
        Mmsg(message, MessageButtons::OK, this);
    // Every window writes through it, so the search follows their changes.
    m_session.store = m_search->entries().follow(std::move(data));
    m_session.store->setChangeListener([this](int changes) { storeChanged(changes); });
    return DataOpening::readCodes(*m_session.store, &m_session.FeatureCodes);
}

void MainWindow::storeChanged(int changes)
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
        if (::RegisterWindow *window = registerWindow())
            window->refill();
    }
    // Only this user changes their phone book: it is read again only when
    // the server comes back.
    if (changes & StoreChange::Connection) {
        if (::PhoneBookWindow *book = phoneBook(); book && m_session.store->unreachable().isEmpty())
            book->Fill_listB();
    }
    // The search reads the entries anew at its next use, not at every
    // change another desk makes.
    if (changes & StoreChange::Register)
        m_search->entries().othersChanged();
}

void MainWindow::loadReferenceTables()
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
    // Then the search's entries, on a thread of their own.
    m_search->entries().read();
}

void MainWindow::setTitle(const QString &title)
{
    m_topBar->setTitle(title);
}

void MainWindow::Timer1_Timer()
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

void MainWindow::cmdTDA_Click()
{
    setTitle(QStringLiteral("TDA / TDE / NCP"));
    loadReferenceTables();
    loadGuide();
    // Start-up loads it before the main window is laid out: it takes the client area when shown.
    m_guide->setGeometry(QRect(QPoint(0, 0), mdiArea->viewport()->size()));
    m_guide->show();
    m_guide->raise();
    mdiArea->setActiveSubWindow(m_guide);
    // Each time the guide opens, the keyboard starts in its topic tree; not
    // while the user types a search, which the opening at start-up may meet.
    QWidget *focus = QApplication::focusWidget();
    if (!focus || focus->objectName() != QLatin1String("txtFind"))
        guide()->topics().setFocus(Qt::OtherFocusReason);
    // Whatever family is chosen, until a family button or a topic writes it.
    guide()->setHeading(QStringLiteral("טלפוני IP מסדרת NT"));
    closeGroupWindowsExcept(GroupWindowCount);
}

void MainWindow::cmdList_Click()
{
    showGroupWindow(RegisterWindow, QStringLiteral("רשימת קווים ושלוחות"),
                    [this] { return new ::RegisterWindow(m_session); });
}

void MainWindow::cmdPhoneB_Click()
{
    showGroupWindow(PhoneBookWindow, QStringLiteral("ספר טלפונים"),
                    [this] { return new ::PhoneBookWindow(m_session); });
}

void MainWindow::cmdCodes_Click()
{
    showGroupWindow(CodeEditorWindow, QStringLiteral("עדכון קודים להפעלת המרכזיה"), [this] {
        auto *editor = new CodeEditor(m_session);
        // The page on show prints the new codes at once.
        connect(editor, &CodeEditor::codesSaved, this, [this] {
            if (GuideWindow *tda = guide())
                tda->redrawPage();
        });
        return editor;
    });
}

void MainWindow::showGroupWindow(GroupWindow kind, const QString &title,
                                 const std::function<QWidget *()> &make)
{
    // These windows work on the data file; without it they do not open.
    if (!m_session.store) {
        Mmsg(Messages::NoDataFile, MessageButtons::OK, this);
        return;
    }
    setTitle(title);
    if (!m_group[kind]) {
        m_group[kind] = showInArea(make());
        // A screen reader names the window by the title the top bar shows.
        m_group[kind]->setWindowTitle(title);
        m_group[kind]->widget()->setAccessibleName(title);
        // Escape closes the window, not under a dialog of its own (a window of its own).
        auto *escape = new QShortcut(QKeySequence(Qt::Key_Escape), m_group[kind]->widget());
        escape->setContext(Qt::WidgetWithChildrenShortcut);
        connect(escape, &QShortcut::activated, this, [this, kind] { closeGroupWindow(kind); });
    }
    // The guide is hidden, not only covered: Tab and a screen reader meet
    // only the window on show.
    if (m_guide)
        m_guide->hide();
    m_group[kind]->show();
    m_group[kind]->raise();
    mdiArea->setActiveSubWindow(m_group[kind]);
    closeGroupWindowsExcept(kind);
    focusOpened(kind);
}

QMdiSubWindow *MainWindow::showInArea(QWidget *window)
{
    QMdiSubWindow *sub = addToArea(window);
    sub->show();
    return sub;
}

QMdiSubWindow *MainWindow::addToArea(QWidget *window)
{
    // Child windows sit borderless at the top-left corner of the client area.
    auto *sub = new TabbingSubWindow;
    sub->setWidget(window);
    mdiArea->addSubWindow(sub, Qt::FramelessWindowHint);
    sub->setAttribute(Qt::WA_DeleteOnClose);
    sub->setGeometry(QRect(QPoint(0, 0), mdiArea->viewport()->size()));
    return sub;
}

void MainWindow::focusOpened(GroupWindow kind)
{
    // The same control each time: where the window's work begins.
    if (::RegisterWindow *window = kind == RegisterWindow ? registerWindow() : nullptr)
        window->GridData->setFocus(Qt::OtherFocusReason);
    else if (::PhoneBookWindow *book = kind == PhoneBookWindow ? phoneBook() : nullptr)
        book->List1->setFocus(Qt::OtherFocusReason);
    else if (CodeEditor *editor = kind == CodeEditorWindow ? codeEditor() : nullptr)
        editor->Text1[0]->setFocus(Qt::OtherFocusReason);
}

void MainWindow::loadGuide()
{
    // Once loaded, the guide stays loaded for the life of the program.
    if (!m_guide) {
        m_guide = addToArea(new GuideWindow(m_session));
        m_guide->setWindowTitle(QStringLiteral("הוראות הפעלה"));
        m_guide->widget()->setAccessibleName(QStringLiteral("הוראות הפעלה"));
        m_guide->hide();
    }
}

void MainWindow::closeGroupWindowsExcept(GroupWindow keep)
{
    for (int kind = 0; kind < GroupWindowCount; ++kind) {
        if (kind != keep && m_group[kind]) {
            m_group[kind]->close();
            m_group[kind] = nullptr;
        }
    }
}

void MainWindow::closeGroupWindow(GroupWindow kind)
{
    if (!m_group[kind])
        return;
    // Codes typed and not saved go only when the user says so.
    if (CodeEditor *editor = kind == CodeEditorWindow ? codeEditor() : nullptr;
        editor && editor->hasUnsavedCodes()
        && Mmsg(UnsavedCodesQuestion, MessageButtons::OKCancel, this) != MessageButton::OK)
        return;
    closeGroupWindowsExcept(GroupWindowCount);
    // The guide behind comes back as it was, and the keyboard goes back to the
    // button that opened the window.
    if (m_guide) {
        setTitle(QStringLiteral("TDA / TDE / NCP"));
        m_guide->show();
        mdiArea->setActiveSubWindow(m_guide);
    }
    const TopBar::Button opener = kind == RegisterWindow    ? TopBar::Register
                                  : kind == PhoneBookWindow ? TopBar::PhoneBook
                                                            : TopBar::Codes;
    m_topBar->button(opener)->setFocus(Qt::OtherFocusReason);
}

QMdiSubWindow *MainWindow::openGroupWindow() const
{
    for (const auto &window : m_group) {
        if (window)
            return window;
    }
    return nullptr;
}

::RegisterWindow *MainWindow::registerWindow() const
{
    return m_group[RegisterWindow] ? qobject_cast<::RegisterWindow *>(m_group[RegisterWindow]->widget())
                                   : nullptr;
}

::PhoneBookWindow *MainWindow::phoneBook() const
{
    return m_group[PhoneBookWindow] ? qobject_cast<::PhoneBookWindow *>(m_group[PhoneBookWindow]->widget())
                                    : nullptr;
}

CodeEditor *MainWindow::codeEditor() const
{
    return m_group[CodeEditorWindow] ? qobject_cast<CodeEditor *>(m_group[CodeEditorWindow]->widget())
                                     : nullptr;
}

GuideWindow *MainWindow::guide() const
{
    return m_guide ? qobject_cast<GuideWindow *>(m_guide->widget()) : nullptr;
}

void MainWindow::FillLetterTable()
{
    if (GuideWindow *tda = guide())
        tda->tables().FillLetterTable();
}

void MainWindow::FillProgButtons()
{
    if (GuideWindow *tda = guide())
        tda->tables().FillProgButtons();
}

void MainWindow::FillTklali()
{
    if (GuideWindow *tda = guide())
        tda->tables().FillTklali();
}

bool MainWindow::ExecuteLink(const QString &url)
{
    return QDesktopServices::openUrl(QUrl(url));
}

bool MainWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lblLogo && event->type() == QEvent::MouseButtonRelease) {
        ExecuteLink(QString::fromLatin1(MakerWebAddress));
        return true;
    }
    if (watched == lblLogo && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) {
            ExecuteLink(QString::fromLatin1(MakerWebAddress));
            return true;
        }
    }
    if (watched == Picture1 && event->type() == QEvent::Paint) {
        // The window has begun to appear: the tables are filled right after this paint.
        Picture1->removeEventFilter(this);
        QMetaObject::invokeMethod(this, &MainWindow::loadReferenceTables, Qt::QueuedConnection);
    }
    return QMainWindow::eventFilter(watched, event);
}

void MainWindow::closeEvent(QCloseEvent *event)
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
