// The phone-model pages: the model table, the feature label, the heading, and
// the model panel driven from the topic tree.

#include "domain/guide/PhoneModels.h"
#include "support/TestFolder.h"
#include "support/gui/GuiTestBase.h"
#include "support/gui/GuideClicks.h"
#include "support/gui/GuideControls.h"
#include "support/gui/TestSession.h"
#include "widgets/CaptionLabel.h"
#include "widgets/PageSurface.h"
#include "widgets/PictureButton.h"
#include "widgets/SvgPicture.h"
#include "windows/Session.h"
#include "windows/guide/GuideWindow.h"
#include "windows/guide/ModelPanel.h"

#include <QLabel>
#include <QSvgRenderer>
#include <QSvgWidget>
#include <QTest>
#include <QTreeWidget>

namespace {

// Lines of the feature caption are split on CR LF.
const QString LineBreak = QStringLiteral("\r\n");
// Each feature line in the caption starts with this bullet and a space.
const QString Bullet = QStringLiteral("\u2022 ");

// The family button whose tree lists a model.
QString familyOf(const QString &model)
{
    // NT goes to cmdNT and DT to cmdDT; anything else, for example T7665, goes to cmdT7600.
    if (model.startsWith(u"NT"))
        return QStringLiteral("cmdNT");
    if (model.startsWith(u"DT"))
        return QStringLiteral("cmdDT");
    return QStringLiteral("cmdT7600");
}

} // namespace

// Each test opens its own guide window over the test folder, and cleanup destroys it before the
// base class cleans up.
class tst_Models : public GuiTestBase {
    Q_OBJECT

private:
    std::unique_ptr<GuideWindow> guide;

    void openGuide()
    {
        // The session is pointed at the test folder's path so that the guide reads that folder's
        // files.
        guide = std::make_unique<GuideWindow>(inFolder(session(), folder().path()));
        guide->show();
        // Waits until the window is on screen so that clicks and visibility checks hold.
        QVERIFY(QTest::qWaitForWindowExposed(guide.get()));
    }

    void clickButton(const QString &name) { ::clickButton(guide.get(), name); }

    // TVW1 is the topic tree that the model nodes hang from.
    void clickNode(const QString &text) { ::clickNode(control<QTreeWidget>(guide.get(), "TVW1"), text); }

    void showModel(const QString &model)
    {
        // The family button comes first so that the tree lists the model before its node is
        // clicked.
        clickButton(familyOf(model));
        clickNode(model);
    }

    // Collects the indices of the visible Image1_i widgets from 0 to ModelPhotoCount-1; after one
    // model is shown, exactly one is expected.
    QList<int> shownPhotos() const
    {
        QList<int> shown;
        for (int i = 0; i < ModelPhotoCount; ++i) {
            if (control<QSvgWidget>(guide.get(), QStringLiteral("Image1_%1").arg(i))->isVisible())
                shown << i;
        }
        return shown;
    }

    QStringList shownNotes() const
    {
        QStringList shown;
        // Only these two note labels are checked; each model shows one of them or neither.
        for (const QLabel *note :
             {control<QLabel>(guide.get(), "lblNT366"), control<QLabel>(guide.get(), "lblDT321")}) {
            if (note->isVisible())
                shown << note->objectName();
        }
        return shown;
    }

private slots:
    void init()
    {
        GuiTestBase::init();
        // The feature texts and captions are compared against the default codes, so each test
        // starts from them.
        session().FeatureCodes = defaultFeatureCodes();
    }
    void cleanup()
    {
        // Destroys the window before the base class cleanup runs.
        guide.reset();
        GuiTestBase::cleanup();
    }

    void everyModel_data()
    {
        QTest::addColumn<QString>("model");
        QTest::addColumn<int>("photo");
        QTest::addColumn<QString>("note");
        // features is the number of feature texts; first and last are the letters whose texts must
        // open and close the list.
        QTest::addColumn<int>("features");
        QTest::addColumn<char>("first");
        QTest::addColumn<char>("last");
        QTest::newRow("NT-366") << "NT-366" << 0 << "lblNT366" << 9 << 'a' << 'i';
        QTest::newRow("NT-346") << "NT-346" << 1 << "" << 9 << 'a' << 'i';
        QTest::newRow("NT-343") << "NT-343" << 2 << "" << 9 << 'a' << 'i';
        QTest::newRow("NT-321") << "NT-321" << 3 << "" << 6 << 'l' << 'i';
        QTest::newRow("DT-346") << "DT-346" << 4 << "" << 7 << 'a' << 'h';
        QTest::newRow("DT-343") << "DT-343" << 5 << "" << 7 << 'p' << 'h';
        QTest::newRow("DT-333") << "DT-333" << 6 << "" << 6 << 'q' << 'h';
        QTest::newRow("DT-321") << "DT-321" << 7 << "lblDT321" << 5 << 'l' << 'h';
        QTest::newRow("T7636") << "T7636" << 8 << "" << 6 << 'a' << 'h';
        QTest::newRow("T7633") << "T7633" << 9 << "" << 6 << 'p' << 'h';
        // Two models share photo index 9, so the table holds more models than photos.
        QTest::newRow("T7630 shares the T7633 photo") << "T7630" << 9 << "" << 5 << 'q' << 'h';
        QTest::newRow("T7665") << "T7665" << 10 << "" << 3 << 'l' << 's';
    }
    // The data and what the panel shows after a click on the model's node.
    void everyModel()
    {
        QFETCH(QString, model);
        QFETCH(int, photo);
        QFETCH(QString, note);
        QFETCH(int, features);
        QFETCH(char, first);
        QFETCH(char, last);

        const PhoneModel *data = findPhoneModel(model);
        QVERIFY(data);
        QCOMPARE(data->photo, photo);
        QCOMPARE(modelNoteName(data->note), note);
        // Letters are turned into texts; NT-321 yields 6 texts, from the text for 'l' to the text
        // for 'i'.
        const QStringList texts = modelFeatureTexts(*data);
        QCOMPARE(texts.size(), features);
        QCOMPARE(texts.first(), modelFeatureText(first));
        QCOMPARE(texts.last(), modelFeatureText(last));
        // The heading is a fixed prefix, the category name, a space and the model name.
        QCOMPARE(modelHeading(*data),
                 QStringLiteral(" מכשיר הטלפון - ") + QStringLiteral("דגמי מכשירים") + u' ' + model);

        openGuide();
        showModel(model);
        QCOMPARE(guide->frontPanel(), control<QWidget>(guide.get(), "picPhones"));
        QVERIFY(control<QWidget>(guide.get(), "picPhones")->isVisible());
        // Clicking the node must show the same heading and caption that the model functions build.
        QCOMPARE(control<QLabel>(guide.get(), "lblKot")->text(), modelHeading(*data));
        QCOMPARE(control<CaptionLabel>(guide.get(), "lblNT")->text(), modelFeatureCaption(*data));
        QCOMPARE(shownPhotos(), QList<int>{photo});
        QCOMPARE(shownNotes(), note.isEmpty() ? QStringList() : QStringList{note});
        QVERIFY(
            control<QSvgWidget>(guide.get(), QStringLiteral("Image1_%1").arg(photo))->renderer()->isValid());
        // Every feature shows: the list ends within the label.
        QVERIFY(control<CaptionLabel>(guide.get(), "lblNT")->textHeight()
                <= control<CaptionLabel>(guide.get(), "lblNT")->contentsRect().height());
    }

    void modelTableIsComplete()
    {
        // Twelve models, each with a photo index in range and no empty feature text.
        QCOMPARE(phoneModels().size(), std::size_t(12));
        for (const PhoneModel &model : phoneModels()) {
            QVERIFY(model.photo >= 0 && model.photo < ModelPhotoCount);
            for (const QString &text : modelFeatureTexts(model))
                QVERIFY2(!text.isEmpty(), model.features.data());
        }
        // A letter outside the table gives an empty text.
        QVERIFY(modelFeatureText('u').isEmpty());
        // Lookup matches the name exactly: a trailing space or lower case finds nothing.
        QVERIFY(!findPhoneModel(u"NT-366 "));
        QVERIFY(!findPhoneModel(u"nt-366"));
        // Every photograph reads as a picture (they are read when first shown).
        openGuide();
        for (int i = 0; i < ModelPhotoCount; ++i) {
            auto *photo = control<SvgPicture>(guide.get(), QStringLiteral("Image1_%1").arg(i));
            // Photos load lazily, so none has loaded before ensureLoaded().
            QVERIFY(photo && !photo->isLoaded());
            photo->ensureLoaded();
            QVERIFY2(photo->renderer()->isValid(), qPrintable(QString::number(i)));
        }
    }

    // Bullet, a space and the feature; an empty line between two features and
    // nothing after the last.
    void featureLabelShape()
    {
        const PhoneModel *model = findPhoneModel(u"NT-366");
        QVERIFY(model);
        const QString caption = modelFeatureCaption(*model);
        const QStringList lines = caption.split(LineBreak);
        // NT-366 has 9 features, so there are 9 bullet lines with 8 blank lines between them: 17
        // lines.
        QCOMPARE(lines.size(), 2 * 9 - 1);
        for (int i = 0; i < lines.size(); ++i) {
            if (i % 2)
                QVERIFY(lines[i].isEmpty());
            else
                QCOMPARE(lines[i], Bullet + modelFeatureTexts(*model)[i / 2]);
        }
        QCOMPARE(lines.last(), Bullet + QStringLiteral("Power Over Ethernet"));
        // No break follows the last feature.
        QVERIFY(!caption.endsWith(LineBreak));
    }

    void spaceRunsPushTheRestOntoTheNextLine_data()
    {
        QTest::addColumn<char>("letter");
        QTest::addColumn<int>("spaces");
        // Each letter's text holds one run of spaces of this length: 13, or 12 for 'n'.
        QTest::newRow("k") << 'k' << 13;
        QTest::newRow("n") << 'n' << 12;
        QTest::newRow("o") << 'o' << 13;
        QTest::newRow("r") << 'r' << 13;
        QTest::newRow("t") << 't' << 13;
    }
    void spaceRunsPushTheRestOntoTheNextLine()
    {
        QFETCH(char, letter);
        QFETCH(int, spaces);
        const QString text = modelFeatureText(letter);
        const QString run(spaces, u' ');
        const qsizetype at = text.indexOf(run);
        // The characters just before and just after the run are not spaces, so the run found is
        // exactly this long and follows some text.
        QVERIFY(at > 0);
        QVERIFY(text.at(at - 1) != u' ');
        QVERIFY(text.at(at + spaces) != u' ');

        // In the label, the part before the run fits one line and the rest
        // starts the next one.
        openGuide();
        // Before the run, the text fits on one line; the full text takes two, so the run pushes
        // what follows onto the next line.
        control<CaptionLabel>(guide.get(), "lblNT")->setText(Bullet + text.left(at));
        QCOMPARE(control<CaptionLabel>(guide.get(), "lblNT")->lineCount(), 1);
        control<CaptionLabel>(guide.get(), "lblNT")->setText(Bullet + text);
        QCOMPARE(control<CaptionLabel>(guide.get(), "lblNT")->lineCount(), 2);
    }

    void headingIgnoresTheFamily_data()
    {
        QTest::addColumn<QString>("family");
        QTest::newRow("DT") << "cmdDT";
        QTest::newRow("T7600 beforehand") << "cmdT7600";
    }
    void headingIgnoresTheFamily()
    {
        QFETCH(QString, family);
        openGuide();
        // A family is clicked before cmdDT so that the heading can be shown not to depend on the
        // earlier choice.
        clickButton(family);
        clickButton(QStringLiteral("cmdDT"));
        clickNode(QStringLiteral("DT-343"));
        const QString heading = control<QLabel>(guide.get(), "lblKot")->text();
        QVERIFY(heading.startsWith(QStringLiteral(" מכשיר הטלפון - ")));
        QVERIFY(heading.endsWith(QStringLiteral(" DT-343")));
        // The trimmed family title must not leak into the heading.
        QVERIFY(!heading.contains(session().FamilyTitle.trimmed()));
    }

    void laterModelHidesTheEarlierOne()
    {
        openGuide();
        showModel(QStringLiteral("NT-366"));
        QCOMPARE(shownPhotos(), QList<int>{0});
        QCOMPARE(shownNotes(), QStringList{"lblNT366"});

        // Each model replaces the previous photo and note rather than adding to them.
        showModel(QStringLiteral("DT-321"));
        QCOMPARE(shownPhotos(), QList<int>{7});
        QCOMPARE(shownNotes(), QStringList{"lblDT321"});
        QCOMPARE(control<QLabel>(guide.get(), "lblDT321")->text(), QStringLiteral("דיבורית Half Duplex"));

        showModel(QStringLiteral("T7665"));
        QCOMPARE(shownPhotos(), QList<int>{10});
        QVERIFY(shownNotes().isEmpty());

        // Hides every photo directly through the panel.
        guide->models().HideModelImages();
        QVERIFY(shownPhotos().isEmpty());
    }

    // A model page leaves the page surface as it was, and the model panel
    // keeps its model behind whatever comes to the front, hidden there so
    // that a screen reader and Tab do not meet it.
    void panelStaysShownAndSurfaceKeepsItsPage()
    {
        openGuide();
        // The model panel starts hidden.
        QVERIFY(!control<QWidget>(guide.get(), "picPhones")->isVisible());
        // A topic page prints lines on the text surface; their count is kept for the comparison
        // below.
        clickNode(QStringLiteral("העברת שיחה"));
        const qsizetype printed = control<PageSurface>(guide.get(), "picText")->printedLines().size();
        QVERIFY(printed > 0);

        clickNode(QStringLiteral("NT-346"));
        QCOMPARE(guide->frontPanel(), control<QWidget>(guide.get(), "picPhones"));
        QCOMPARE(control<PageSurface>(guide.get(), "picText")->printedLines().size(), printed);

        // A device page brings another panel to the front and hides the model panel.
        clickNode(QStringLiteral("תאור המכשיר"));
        QCOMPARE(guide->frontPanel(), control<QWidget>(guide.get(), "picDemo1"));
        QVERIFY(!control<QWidget>(guide.get(), "picPhones")->isVisible());
        QVERIFY(shownPhotos().isEmpty());
        // Image1_1 is the photo NT-346 shows: it stays shown within the hidden panel, so
        // isVisible() is false but isHidden() is false only for it.
        for (int i = 0; i < ModelPhotoCount; ++i)
            QCOMPARE(!control<QSvgWidget>(guide.get(), QStringLiteral("Image1_%1").arg(i))->isHidden(),
                     i == 1);

        // A category node leaves the front panel unchanged.
        clickNode(QStringLiteral("דגמי מכשירים"));
        QCOMPARE(guide->frontPanel(), control<QWidget>(guide.get(), "picDemo1"));
    }
};

QTEST_MAIN(tst_Models)
#include "tst_models.moc"
