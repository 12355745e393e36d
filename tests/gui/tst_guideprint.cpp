// The guide on paper from the guide window: the print button and Ctrl+P, the
// print preview, and "save as PDF" with the session's codes.

#include "support/PdfText.h"
#include "support/TestFolder.h"
#include "support/gui/Dialogs.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "windows/Session.h"
#include "windows/guide/GuidePrinting.h"
#include "windows/guide/GuideWindow.h"

#include <QApplication>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QMenu>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>

class tst_GuidePrint : public GuiTestBase {
    Q_OBJECT

    std::unique_ptr<GuideWindow> guide;

    QList<QAction *> menuActions(const QString &menuName)
    {
        auto *menu = guide->findChild<QMenu *>(menuName);
        return menu ? menu->actions() : QList<QAction *>{};
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        session().FeatureCodes = defaultFeatureCodes();
        guide = std::make_unique<GuideWindow>(inFolder(session(), folder().path()));
        guide->show();
        QVERIFY(QTest::qWaitForWindowExposed(guide.get()));
    }
    void cleanup()
    {
        guide.reset();
        GuiTestBase::cleanup();
    }

    void buttonSitsInTheTitleBandAndOffersEveryScope()
    {
        QToolButton *button = guide->findChild<QToolButton *>(QStringLiteral("cmdPrint"));
        QVERIFY(button);
        QVERIFY(button->isVisible());
        QCOMPARE(button->parentWidget(), control<QWidget>(guide.get(), "Picture2"));
        QVERIFY(control<QWidget>(guide.get(), "Picture2")->rect().contains(button->geometry()));
        QVERIFY(!button->geometry().intersects(control<QLabel>(guide.get(), "lblKot")->geometry()));
        QCOMPARE(menuActions(QStringLiteral("printMenu")).size(), 6); // four scopes, a rule, the PDF menu
        QCOMPARE(menuActions(QStringLiteral("pdfMenu")).size(), 4);

        // Ctrl+P opens the same menu.
        bool shown = false;
        QTimer::singleShot(200, this, [&] {
            if (QWidget *popup = QApplication::activePopupWidget()) {
                shown = popup->objectName() == QLatin1String("printMenu");
                popup->close();
            }
        });
        QTest::keyClick(guide.get(), Qt::Key_P, Qt::ControlModifier);
        QTRY_VERIFY(shown);
    }

    void previewShowsTheCardOnOnePage()
    {
        int pages = -1;
        QTimer::singleShot(300, this, [&] {
            auto *dialog = qobject_cast<QPrintPreviewDialog *>(QApplication::activeModalWidget());
            if (!dialog)
                return;
            if (auto *view = dialog->findChild<QPrintPreviewWidget *>())
                pages = view->pageCount();
            dialog->reject();
        });
        guide->printing().printPreview(Paper::Scope::Card);
        QCOMPARE(pages, 1);
    }

    void pdfCarriesTheCodesTheEditorSet()
    {
        // What the code editor writes into the session when the user saves.
        session().FeatureCodes[13] = QStringLiteral("*4188");
        clickNode(control<QTreeWidget>(guide.get(), "TVW1"), QStringLiteral("חטיפת שיחה"));
        const QString pdf = folder().path() + QStringLiteral("/page.pdf");
        QVERIFY(guide->printing().savePdf(Paper::Scope::Topic, pdf));
        QCOMPARE(pdfPageCount(pdf), 1);
        const QString text = pdfPages(pdf).join(QLatin1Char('\n'));
        QVERIFY(text.contains(QStringLiteral("*4188")));
        QVERIFY(!text.contains(QStringLiteral("*41 ")));
        QVERIFY(
            text.contains(control<QLabel>(guide.get(), "lblKot")->text().section(QStringLiteral(" - "), -1)));
    }

    void neverWritesOverTheDataFile()
    {
        const QString data = folder().dataFile();
        const qint64 size = QFileInfo(data).size();
        MessageAnswer answer;
        QVERIFY(!guide->printing().savePdf(Paper::Scope::Card, data));
        QVERIFY(answer.seen());
        QCOMPARE(QFileInfo(data).size(), size);
    }

    void pageWithoutAChosenNodeSaysSo()
    {
        MessageAnswer answer;
        const QString pdf = folder().path() + QStringLiteral("/none.pdf");
        QVERIFY(!guide->printing().savePdf(Paper::Scope::Branch, pdf));
        QVERIFY(answer.seen());
        QVERIFY(!QFile::exists(pdf));
    }
};

QTEST_MAIN(tst_GuidePrint)
#include "tst_guideprint.moc"
