// What a screen reader finds: the page surface reads the page's lines as the
// guide's data gives them, and every window's accessible tree names its
// controls in Hebrew, ties its fields to their labels and reports showing
// only what is seen.

#include "domain/guide/GuideJson.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/Typing.h"
#include "widgets/Grid.h"
#include "widgets/MessageDialog.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureWords.h"
#include "windows/codes/CodeEditor.h"
#include "windows/exchange/ImportPreview.h"
#include "windows/guide/GuideWindow.h"
#include "windows/main/MainWindow.h"
#include "windows/main/SearchBar.h"
#include "windows/main/SearchEntries.h"
#include "windows/phonebook/PhoneBookEntryDialog.h"
#include "windows/phonebook/PhoneBookModel.h"
#include "windows/phonebook/PhoneBookWindow.h"
#include "windows/registers/AddRegisterEntryDialog.h"
#include "windows/registers/EditRegisterEntryDialog.h"
#include "windows/registers/RegisterPrintDialog.h"
#include "windows/registers/RegisterWindow.h"

#include <QAccessible>
#include <QAccessibleEvent>
#include <QDesktopServices>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLineEdit>
#include <QListView>
#include <QListWidget>
#include <QMdiSubWindow>
#include <QSvgWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <QtGui/private/qguiapplication_p.h>
#include <qpa/qplatformaccessibility.h>
#include <qpa/qplatformintegration.h>

namespace {

bool hasHebrew(const QString &text)
{
    return std::any_of(text.begin(), text.end(),
                       [](QChar c) { return c.unicode() >= 0x05d0 && c.unicode() <= 0x05ea; });
}

// The lines a text interface hands out one by one with LineBoundary, without their line ends.
QStringList linesOf(QAccessibleTextInterface *text)
{
    QStringList lines;
    int offset = 0;
    const int count = text->characterCount();
    while (offset <= count) {
        int start = -1;
        int end = -1;
        QString line = text->textAtOffset(offset, QAccessible::LineBoundary, &start, &end);
        if (start < 0 || end < start || (end == start && start < count))
            break;
        if (line.endsWith(u'\n'))
            line.chop(1);
        lines << line;
        if (end >= count)
            break;
        offset = end;
    }
    return lines;
}

// A widget stacked under a visible, opaque sibling (of it or of an ancestor) that covers it whole.
bool covered(const QWidget *widget)
{
    for (const QWidget *w = widget; w && !w->isWindow(); w = w->parentWidget()) {
        const QWidget *parent = w->parentWidget();
        const QObjectList &siblings = parent->children();
        for (qsizetype i = siblings.indexOf(w) + 1; i < siblings.size(); ++i) {
            const auto *above = qobject_cast<const QWidget *>(siblings[i]);
            if (above && !above->isWindow() && above->isVisible() && above->autoFillBackground()
                && above->geometry().contains(w->geometry()))
                return true;
        }
    }
    return false;
}

bool isField(QAccessible::Role role)
{
    return role == QAccessible::EditableText || role == QAccessible::ComboBox || role == QAccessible::SpinBox;
}

// What the walk found wrong, one line per control.
void walk(QAccessibleInterface *node, QStringList *problems)
{
    if (!node || !node->isValid())
        return;
    const QAccessible::State state = node->state();
    const QAccessible::Role role = node->role();
    auto *widget = qobject_cast<QWidget *>(node->object());
    const QString who = widget ? QStringLiteral("%1 (%2)").arg(
                            widget->objectName(), QString::fromLatin1(widget->metaObject()->className()))
                               : node->text(QAccessible::Name);
    if (state.invisible)
        return;
    if (widget && !widget->isVisible())
        problems->append(who + QStringLiteral(": reports showing, but is hidden"));
    if (widget && covered(widget))
        problems->append(who + QStringLiteral(": reports showing, but lies under another panel"));
    // On this platform a choice box's name is its choice; its label relation names it.
    const bool labelledChoice =
        role == QAccessible::ComboBox && !node->relations(QAccessible::Label).isEmpty();
    if (state.focusable && !state.disabled && !labelledChoice && !hasHebrew(node->text(QAccessible::Name)))
        problems->append(who + QStringLiteral(": no Hebrew name, \"%1\"").arg(node->text(QAccessible::Name)));
    if (isField(role) && state.focusable && node->relations(QAccessible::Label).isEmpty()
        && widget->objectName() != QLatin1String("txtFind"))
        problems->append(who + QStringLiteral(": a field without a label"));
    // Rows and cells are the model's texts.
    if (role == QAccessible::Table || role == QAccessible::List || role == QAccessible::Tree
        || role == QAccessible::ComboBox)
        return;
    for (int i = 0; i < node->childCount(); ++i)
        walk(node->child(i), problems);
}

// What a screen reader would be told while it lives: every accessibility
// event, caught without one through the update handler, which it gives back after.
class EventCatcher {
public:
    struct Heard {
        QAccessible::Event type;
        const QObject *object;
        int child;
        QString name;
        QString description;
    };
    EventCatcher()
    {
        s_heard.clear();
        // Qt sends nothing while no screen reader is said to listen.
        m_wasActive = QAccessible::isActive();
        platform()->setActive(true);
        m_old = QAccessible::installUpdateHandler(&EventCatcher::hear);
    }
    ~EventCatcher()
    {
        QAccessible::installUpdateHandler(m_old);
        platform()->setActive(m_wasActive);
    }
    EventCatcher(const EventCatcher &) = delete;
    EventCatcher &operator=(const EventCatcher &) = delete;

    // The events of type about object since the last clear().
    QList<Heard> heard(QAccessible::Event type, const QObject *object) const
    {
        QList<Heard> found;
        for (const Heard &heard : std::as_const(s_heard)) {
            if (heard.type == type && heard.object == object)
                found << heard;
        }
        return found;
    }
    void clear() { s_heard.clear(); }

private:
    static QPlatformAccessibility *platform()
    {
        return QGuiApplicationPrivate::platformIntegration()->accessibility();
    }
    static void hear(QAccessibleEvent *event)
    {
        Heard heard{event->type(), event->object(), event->child(), {}, {}};
        if (QAccessibleInterface *told = event->accessibleInterface()) {
            heard.name = told->text(QAccessible::Name);
            heard.description = told->text(QAccessible::Description);
        }
        s_heard << heard;
    }
    inline static QList<Heard> s_heard;
    QAccessible::UpdateHandler m_old = nullptr;
    bool m_wasActive = false;
};

} // namespace

// What the desktop was asked to open.
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> opened;
public slots:
    void open(const QUrl &url) { opened << url; }
};

class tst_Access : public GuiTestBase {
    Q_OBJECT

private:
    QWidget *waitForGuide()
    {
        startMainWindow();
        [[maybe_unused]] const bool shown = QTest::qWaitFor(
            [this] { return mainWindow()->guide() && mainWindow()->guide()->isVisible(); }, 5000);
        return mainWindow()->guide();
    }

    // An extension and a contact of one name, looked for from the search
    // field once the guide has opened (it takes the focus as it comes).
    QListWidget *searchForTwoOfOneName()
    {
        folder().sql(
            QStringLiteral("INSERT INTO stations VALUES ('301', 'רונית כהן', '');"
                           "INSERT INTO my_phone VALUES ('רונית כהן', '03-5551234', '', '', '', '');"));
        if (!waitForGuide())
            return nullptr;
        mainWindow()->activateWindow();
        if (!QTest::qWaitForWindowActive(mainWindow()))
            return nullptr;
        QTest::keyClick(mainWindow(), Qt::Key_F, Qt::ControlModifier);
        auto *find = control<QLineEdit>("txtFind");
        if (!QTest::qWaitFor([find] { return find->hasFocus(); }))
            return nullptr;
        typeText(find, QStringLiteral("רונית"));
        if (!QTest::qWaitFor([this] { return !mainWindow()->searchBar()->entries().reading(); }, 30000))
            return nullptr;
        return control<QListWidget>("lstFound");
    }

private slots:
    void init() { GuiTestBase::init(); }
    void cleanup() { GuiTestBase::cleanup(); }

    // Every page of the family, read line by line, is the page as the
    // guide's data renders it: the heading first, then its lines, a line
    // that moves on a row read as two.
    void pageReadsAsTheGuidesLines_data()
    {
        QTest::addColumn<QString>("button");
        const QJsonArray families =
            QJsonDocument::fromJson(guideJson(defaultFeatureCodes())).object().value("families").toArray();
        for (const QJsonValue &family : families) {
            const QString button = family.toObject().value("button").toString();
            QTest::newRow(qPrintable(button)) << button;
        }
    }
    void pageReadsAsTheGuidesLines()
    {
        QFETCH(QString, button);
        openStore();
        auto *guide = make<GuideWindow>(session());
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
        clickButton(guide, button);
        const QJsonArray families =
            QJsonDocument::fromJson(guideJson(session().FeatureCodes)).object().value("families").toArray();
        QJsonArray pages;
        for (const QJsonValue &family : families) {
            if (family.toObject().value("button").toString() == button)
                pages = family.toObject().value("pages").toArray();
        }
        QVERIFY(!pages.isEmpty());

        auto *surface = control<PageSurface>(guide, "picText");
        QAccessibleInterface *page = QAccessible::queryAccessibleInterface(surface);
        QVERIFY(page);
        QAccessibleTextInterface *text = page->textInterface();
        QVERIFY(text);
        int lines = 0;
        for (const QJsonValue &value : pages) {
            const QJsonObject json = value.toObject();
            const QString topic = json.value("topic").toString();
            guide->ShowTopic(topic);
            QStringList expected{json.value("heading").toString()};
            for (const QJsonValue &line : json.value("lines").toArray())
                expected << line.toObject().value("text").toString().split(QStringLiteral("\r\n"));
            QCOMPARE(page->text(QAccessible::Name), expected.first());
            QCOMPARE(linesOf(text), expected);
            QCOMPARE(text->characterCount(), int(expected.join(u'\n').size()));
            lines += int(expected.size()) - 1;
        }
        QVERIFY(lines > 100);
    }

    // Stepping line by line, forwards and back, meets the same lines as
    // reading at each offset; each line's band on screen points back at it.
    void linesStepBothWaysAndPoint()
    {
        openStore();
        auto *guide = make<GuideWindow>(session());
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
        auto *surface = control<PageSurface>(guide, "picText");
        QAccessibleTextInterface *text = QAccessible::queryAccessibleInterface(surface)->textInterface();
        QVERIFY(text);
        const auto chopped = [](QString line) {
            if (line.endsWith(u'\n'))
                line.chop(1);
            return line;
        };
        const QJsonArray families =
            QJsonDocument::fromJson(guideJson(session().FeatureCodes)).object().value("families").toArray();
        int pointed = 0;
        for (const QJsonValue &family : families) {
            clickButton(guide, family.toObject().value("button").toString());
            for (const QJsonValue &value : family.toObject().value("pages").toArray()) {
                const QString topic = value.toObject().value("topic").toString();
                guide->ShowTopic(topic);
                const QStringList lines = linesOf(text);
                QVERIFY2(lines.size() > 1, qPrintable(topic));
                const int count = text->characterCount();

                QStringList forwards;
                QList<int> starts;
                int start = -1;
                int end = -1;
                QString line = text->textAtOffset(0, QAccessible::LineBoundary, &start, &end);
                while (start >= 0 && forwards.size() <= lines.size()) {
                    forwards << chopped(line);
                    starts << start;
                    line = text->textAfterOffset(start, QAccessible::LineBoundary, &start, &end);
                }
                QCOMPARE(forwards, lines);

                QStringList backwards;
                line = text->textAtOffset(count, QAccessible::LineBoundary, &start, &end);
                while (start >= 0 && backwards.size() <= lines.size()) {
                    backwards.prepend(chopped(line));
                    line = text->textBeforeOffset(start, QAccessible::LineBoundary, &start, &end);
                }
                QCOMPARE(backwards, lines);

                // The heading is the name, drawn above the lines.
                QVERIFY(text->characterRect(0).isNull());
                for (int i = 1; i < starts.size(); ++i) {
                    const QRect band = text->characterRect(starts[i]);
                    if (!surface->rect().contains(surface->mapFromGlobal(band.center())))
                        break;
                    QCOMPARE(text->offsetAtPoint(band.center()), starts[i]);
                    ++pointed;
                }
            }
        }
        QVERIFY(pointed > 100);
    }

    // Codes read as they are dialled, without the marks that keep them in order on screen.
    void codesReadAsDialled()
    {
        openStore();
        session().FeatureCodes = defaultFeatureCodes();
        auto *guide = make<GuideWindow>(session());
        guide->show();
        clickNode(control<QTreeWidget>(guide, "TVW1"), QStringLiteral("נעילת שלוחה"));
        QAccessibleInterface *page =
            QAccessible::queryAccessibleInterface(control<PageSurface>(guide, "picText"));
        const QString all = page->textInterface()->text(0, -1);
        QVERIFY2(all.contains(QStringLiteral("*")), qPrintable(all));
        for (const QChar mark : {QChar(0x200e), QChar(0x200f), QChar(0x2066), QChar(0x2067), QChar(0x2068),
                                 QChar(0x2069), QChar(0x202a), QChar(0x202b), QChar(0x202c)})
            QVERIFY2(!all.contains(mark), qPrintable(all));
        // Each line has the colour it is drawn in.
        int start = 0;
        int end = 0;
        const QString firstLine = linesOf(page->textInterface()).value(1);
        QVERIFY(
            page->textInterface()->attributes(all.indexOf(u'\n') + 1, &start, &end).startsWith("fg-color:"));
        QCOMPARE(end - start, int(firstLine.size()));
    }

    // A new topic changes what the page reads and its name; the tree keeps
    // the focus, on the node chosen. (The events a screen reader hears are
    // checked on the real bus, tests/a11y.)
    void topicChangeKeepsTheTree()
    {
        openStore();
        auto *guide = make<GuideWindow>(session());
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
        auto *tree = control<QTreeWidget>(guide, "TVW1");
        tree->setFocus();
        QAccessibleInterface *page =
            QAccessible::queryAccessibleInterface(control<PageSurface>(guide, "picText"));
        clickNode(tree, QStringLiteral("נעילת שלוחה"));
        const QString first = page->textInterface()->text(0, -1);
        QVERIFY(page->text(QAccessible::Name).endsWith(QStringLiteral("נעילת שלוחה")));
        clickNode(tree, QStringLiteral("כריזה"));
        QVERIFY(page->textInterface()->text(0, -1) != first);
        QVERIFY(page->text(QAccessible::Name).endsWith(QStringLiteral("כריזה")));
        QCOMPARE(QApplication::focusWidget(), tree);
        QCOMPARE(tree->currentItem()->text(0), QStringLiteral("כריזה"));
    }

    // The pictures say what they show; the link opens from the keyboard.
    void picturesAndLink()
    {
        openStore();
        auto *guide = make<GuideWindow>(session());
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide));
        for (const char *name : {"imgScreen", "ImageDemo1", "imgDemo7665"}) {
            QAccessibleInterface *picture =
                QAccessible::queryAccessibleInterface(control<QSvgWidget>(guide, name));
            QVERIFY2(hasHebrew(picture->text(QAccessible::Name)), name);
        }
        QVERIFY(QAccessible::queryAccessibleInterface(control<QSvgWidget>(guide, "ImageDemo1"))
                    ->text(QAccessible::Description)
                    .contains(QStringLiteral("שפופרת")));
        QVERIFY(QAccessible::queryAccessibleInterface(control<QSvgWidget>(guide, "imgScreen"))
                    ->text(QAccessible::Description)
                    .contains(QStringLiteral("EXT 101")));
        auto *link = control<QWidget>(guide, "lblLink");
        QVERIFY(link->focusPolicy() & Qt::TabFocus);

        // Enter and Space open the manual, as a click does.
        UrlCatcher catcher;
        QDesktopServices::setUrlHandler(QStringLiteral("file"), &catcher, "open");
        clickNode(control<QTreeWidget>(guide, "TVW1"), QStringLiteral("PROG"));
        QVERIFY(link->isVisible());
        link->setFocus(Qt::TabFocusReason);
        QTest::keyClick(link, Qt::Key_Space);
        QTest::keyClick(link, Qt::Key_Return);
        QDesktopServices::unsetUrlHandler(QStringLiteral("file"));
        QCOMPARE(catcher.opened.size(), 2);
        QVERIFY(catcher.opened.first().toLocalFile().endsWith(QStringLiteral("help.pdf")));
    }

    // A picture's words are its texts whole, pieces set apart inside one
    // text joined; a lone letter or mark says nothing.
    void pictureWordsWhole()
    {
        QTemporaryDir dir;
        const QString svg = dir.filePath(QStringLiteral("p.svg"));
        QFile file(svg);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("<svg xmlns=\"http://www.w3.org/2000/svg\"><text x=\"1\"><tspan>EXT</tspan> "
                   "<tspan>101</tspan></text><text>x</text><text>  MENU\n  OK </text></svg>");
        file.close();
        QCOMPARE(pictureWords(svg), (QStringList{"EXT 101", "MENU OK"}));
        QCOMPARE(pictureWords(dir.filePath(QStringLiteral("none.svg"))), QStringList());
    }

    // Every window and dialog: focusable controls named in Hebrew, fields
    // labelled, nothing reported as showing that is hidden or covered.
    void everyWindowIsNamed_data()
    {
        QTest::addColumn<QString>("window");
        for (const char *name : {"main window with the guide", "guide: model panel", "guide: key table",
                                 "guide: page with its link", "register", "phone book", "code editor",
                                 "import preview", "add to the register", "edit in the register",
                                 "phone book entry", "printer chooser", "message"})
            QTest::newRow(name) << QString::fromLatin1(name);
    }
    void everyWindowIsNamed()
    {
        QFETCH(QString, window);
        folder().sql(QStringLiteral("INSERT INTO stations VALUES ('301', 'רונית כהן', 'מכירות');"
                                    "INSERT INTO my_phone VALUES ('רונית כהן', '1', '2', 'c', 'd', 'e');"));
        QWidget *root = nullptr;
        std::unique_ptr<QDialog> dialog;
        if (window.startsWith(QLatin1String("main")) || window.startsWith(QLatin1String("guide"))) {
            auto *guide = qobject_cast<GuideWindow *>(waitForGuide());
            QVERIFY(guide);
            if (window.endsWith(QLatin1String("model panel")))
                clickNode(control<QTreeWidget>(guide, "TVW1"), QStringLiteral("NT-366"));
            else if (window.endsWith(QLatin1String("its link")))
                clickNode(control<QTreeWidget>(guide, "TVW1"), QStringLiteral("PROG"));
            else if (window.endsWith(QLatin1String("key table")))
                clickNode(control<QTreeWidget>(guide, "TVW1"), QStringLiteral("תאור הכפתורים"));
            root = mainWindow();
        } else if (window == QLatin1String("register") || window == QLatin1String("phone book")
                   || window == QLatin1String("code editor")) {
            startMainWindow();
            clickButton(mainWindow(), window == QLatin1String("register")     ? "cmdList"
                                      : window == QLatin1String("phone book") ? "cmdPhoneB"
                                                                              : "cmdCodes");
            root = mainWindow();
        } else {
            openStore();
            auto *registerWindow = make<RegisterWindow>(session());
            auto *book = make<PhoneBookWindow>(session());
            if (window == QLatin1String("add to the register"))
                dialog = registerWindow->newAddDialog();
            else if (window == QLatin1String("edit in the register"))
                dialog = registerWindow->newEditDialog(registerWindow->entries()->id(0));
            else if (window == QLatin1String("phone book entry"))
                dialog = book->newEntryDialog(book->entries()->id(0));
            else if (window == QLatin1String("printer chooser"))
                dialog = registerWindow->newPrintDialog();
            else if (window == QLatin1String("import preview"))
                dialog = std::make_unique<ImportPreview>(*session().store, Exchange::ImportTarget::Extensions,
                                                         QByteArray("מספר,שם,מחלקה\n302,דנה לוי,כספים\n"),
                                                         QStringLiteral("list.csv"));
            else
                dialog = std::make_unique<MessageDialog>();
            QVERIFY(dialog);
            dialog->show();
            QVERIFY(QTest::qWaitForWindowExposed(dialog.get()));
            root = dialog.get();
            // A dialog says what it is.
            QAccessibleInterface *self = QAccessible::queryAccessibleInterface(root);
            QVERIFY2(hasHebrew(self->text(QAccessible::Name)), qPrintable(self->text(QAccessible::Name)));
        }
        QVERIFY(root);
        QCoreApplication::processEvents();
        QStringList problems;
        walk(QAccessible::queryAccessibleInterface(root), &problems);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join(u'\n')));
        if (dialog)
            dialog->close();
    }

    // A screen reader meets only the register's shown columns, each by its
    // heading, with the row's own texts in its cells.
    void gridHasOnlyShownColumns()
    {
        folder().sql(QStringLiteral("INSERT INTO stations VALUES ('301', 'רונית כהן', 'מכירות');"));
        openStore();
        auto *window = make<RegisterWindow>(session());
        window->show();
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QAccessibleInterface *grid = QAccessible::queryAccessibleInterface(window->GridData);
        QVERIFY(grid);
        QAccessibleTableInterface *table = grid->tableInterface();
        QVERIFY(table);
        QCOMPARE(table->columnCount(), 3);
        QCOMPARE(table->rowCount(), 1);
        // The headings as the screen reader walks the grid's children.
        QStringList headings;
        for (int i = 0; i < grid->childCount(); ++i) {
            if (QAccessibleInterface *child = grid->child(i);
                child && child->role() == QAccessible::ColumnHeader)
                headings << child->text(QAccessible::Name);
        }
        QCOMPARE(headings.size(), 3);
        QStringList cells;
        for (int col = 0; col < table->columnCount(); ++col) {
            cells << table->cellAt(0, col)->text(QAccessible::Name);
            QVERIFY2(!window->GridData->isColumnHidden(col), qPrintable(headings.last()));
            QVERIFY(window->GridData->columnWidth(col) > 0);
        }
        for (const QString &heading : headings)
            QVERIFY2(hasHebrew(heading), qPrintable(headings.join(" | ")));
        QCOMPARE(headings.mid(1), (QStringList{QStringLiteral("שם"), QStringLiteral("מחלקה")}));
        QCOMPARE(cells,
                 (QStringList{QStringLiteral("301"), QStringLiteral("רונית כהן"), QStringLiteral("מכירות")}));
        // The identity is the row's, not a cell's.
        QCOMPARE(window->entries()->id(0),
                 window->GridData->model()->index(0, 2).data(RegisterModel::IdRole));
    }

    // Search results sound apart by their kind: an extension and a contact of the same name.
    void searchResultsNamedWithTheirKind()
    {
        QListWidget *found = searchForTwoOfOneName();
        QVERIFY(found);
        QStringList names;
        QStringList shown;
        const auto read = [&] {
            names.clear();
            shown.clear();
            for (int i = 0; i < found->count(); ++i) {
                shown << found->item(i)->text();
                const QString name = found->item(i)->data(Qt::AccessibleTextRole).toString();
                if (!name.isEmpty())
                    names << name;
            }
            return names.size() >= 2;
        };
        QVERIFY2(QTest::qWaitFor(read, 15000),
                 qPrintable(shown.join(" | ") + QString::number(found->isVisible())
                            + (QApplication::focusWidget() ? QApplication::focusWidget()->objectName()
                                                           : QString())));
        QVERIFY2(names.contains(QStringLiteral("שלוחה 301, רונית כהן")), qPrintable(names.join(" | ")));
        QVERIFY2(names.contains(QStringLiteral("איש קשר רונית כהן, 03-5551234")),
                 qPrintable(names.join(" | ")));
    }

    // The arrows in the results tell a screen reader each result by its name;
    // Enter shows the entry with the keyboard on its row.
    void searchResultIsAnnounced()
    {
        // A screen reader listens from the start, as the list fills and fills again.
        EventCatcher catcher;
        QListWidget *found = searchForTwoOfOneName();
        QVERIFY(found);
        auto *find = control<QLineEdit>("txtFind");
        const auto results = [found] {
            int count = 0;
            for (int i = 0; i < found->count(); ++i)
                count += !found->item(i)->data(Qt::AccessibleTextRole).toString().isEmpty();
            return count;
        };
        QTRY_VERIFY_WITH_TIMEOUT(results() >= 2, 15000);
        catcher.clear();
        QStringList heard;
        int extensionRow = -1;
        // Up to the first result, then down to the last.
        for (int press = 0; press < 2 * found->count(); ++press) {
            QTest::keyClick(find, press < found->count() ? Qt::Key_Up : Qt::Key_Down);
            const QList<EventCatcher::Heard> told = catcher.heard(QAccessible::Focus, found);
            catcher.clear();
            QVERIFY(!told.isEmpty());
            // The result the arrows stand on, by its own name, and no other.
            for (const EventCatcher::Heard &one : told) {
                QCOMPARE(one.child, found->currentRow());
                QCOMPARE(one.name, found->currentItem()->data(Qt::AccessibleTextRole).toString());
            }
            heard << told.first().name;
            if (told.first().name == QStringLiteral("שלוחה 301, רונית כהן"))
                extensionRow = found->currentRow();
        }
        QVERIFY2(heard.contains(QStringLiteral("איש קשר רונית כהן, 03-5551234")),
                 qPrintable(heard.join(" | ")));
        QVERIFY2(extensionRow >= 0, qPrintable(heard.join(" | ")));

        while (found->currentRow() != extensionRow)
            QTest::keyClick(find, Qt::Key_Up);
        QTest::keyClick(find, Qt::Key_Return);
        QTRY_VERIFY(mainWindow()->registerWindow());
        Grid *grid = mainWindow()->registerWindow()->GridData;
        QTRY_COMPARE(QApplication::focusWidget(), grid);
        QCOMPARE(grid->textMatrix(grid->row(), RegisterWindow::NumberColumn), QStringLiteral("301"));
    }

    // A clash is told when it appears: once, with the clash as the box's
    // description; not again while it stays, and again when it comes back.
    void clashIsAlerted()
    {
        startMainWindow();
        clickButton(mainWindow(), "cmdCodes");
        CodeEditor *editor = mainWindow()->codeEditor();
        QVERIFY(editor);
        QLineEdit *first = editor->Text1[0];
        const QString own = first->text();
        EventCatcher catcher;
        first->setText(editor->Text1[1]->text());
        QVERIFY(first->property("marked").toBool());
        QList<EventCatcher::Heard> told = catcher.heard(QAccessible::Alert, first);
        QCOMPARE(told.size(), 1);
        QCOMPARE(told.first().description, first->accessibleDescription());
        QVERIFY(told.first().description.size() > 0);
        // Another clash on the same box: still marked, nothing new to tell.
        catcher.clear();
        first->setText(editor->Text1[2]->text());
        QVERIFY(first->property("marked").toBool());
        QVERIFY(catcher.heard(QAccessible::Alert, first).isEmpty());
        // Mended, nothing told; marked again, told again.
        first->setText(own);
        QVERIFY(!first->property("marked").toBool());
        QVERIFY(catcher.heard(QAccessible::Alert, first).isEmpty());
        catcher.clear();
        first->setText(editor->Text1[1]->text());
        QCOMPARE(catcher.heard(QAccessible::Alert, first).size(), 1);
        // No other box was said to clash.
        for (QLineEdit *box : editor->Text1) {
            if (box != first && box != editor->Text1[1])
                QVERIFY2(catcher.heard(QAccessible::Alert, box).isEmpty(), qPrintable(box->objectName()));
        }
    }

    // The phone book tells the chosen entry's details; the code editor's boxes
    // are named by their feature and a clash is their description.
    void detailsAndClashesAreSpoken()
    {
        folder().sql(
            QStringLiteral("INSERT INTO my_phone VALUES ('רונית כהן', '03-5551234', '', 'הרצל 1', '', '');"));
        startMainWindow();
        clickButton(mainWindow(), "cmdPhoneB");
        auto *list = control<QListView>(mainWindow()->phoneBook(), "List1");
        QTRY_VERIFY(list->accessibleDescription().contains(QStringLiteral("03-5551234")));
        QVERIFY(list->accessibleDescription().contains(QStringLiteral("הרצל 1")));

        clickButton(mainWindow(), "cmdCodes");
        CodeEditor *editor = mainWindow()->codeEditor();
        QVERIFY(editor);
        QLineEdit *first = editor->Text1[0];
        QLineEdit *second = editor->Text1[1];
        QVERIFY(!first->accessibleName().isEmpty());
        QCOMPARE(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Name),
                 first->accessibleName());
        // Each of the boxes by its own feature, as its label reads.
        QSet<QString> names;
        for (QLineEdit *box : editor->Text1) {
            QVERIFY(hasHebrew(box->accessibleName()));
            names.insert(box->accessibleName());
        }
        QCOMPARE(names.size(), qsizetype(editor->Text1.size()));
        const QString own = first->text();
        const QString before = first->accessibleDescription();
        first->setText(second->text());
        QVERIFY(first->property("marked").toBool());
        const QString clash = first->accessibleDescription();
        QVERIFY(clash.size() > before.size());
        QCOMPARE(QAccessible::queryAccessibleInterface(first)->text(QAccessible::Description), clash);
        // Mended, the mark leaves the description.
        first->setText(own);
        QVERIFY(!first->property("marked").toBool());
        QCOMPARE(first->accessibleDescription(), before);
    }
};

QTEST_MAIN(tst_Access)
#include "tst_access.moc"
