// The quick-reference card: for each everyday action, the step it prints is
// the one that does the action (the line with the action's code at this
// site), compared with a reviewed table of every family's card.

#include "domain/paper/PaperDocument.h"

#include <QFile>
#include <QTest>

#include <algorithm>

namespace {

using Steps = QList<QPair<QString, QString>>;

Steps cardOf(const char *familyName, const FeatureCodeList &codes)
{
    const Family *family = Paper::familyByName(QString::fromLatin1(familyName));
    const std::optional<Paper::Document> card = Paper::buildDocument(*family, Paper::Scope::Card, {}, codes);
    Steps steps;
    if (card) {
        for (const Paper::CardStep &step : card->steps)
            steps.append({step.action, step.step.text});
    }
    return steps;
}

} // namespace

class tst_Card : public QObject {
    Q_OBJECT
private slots:
    // tests/data/card-steps.tsv: family, action, the step printed for it.
    void reviewedSteps_data()
    {
        QTest::addColumn<QString>("family");
        QTest::addColumn<Steps>("expected");
        QFile file(QStringLiteral(PBX_TEST_DATA "/card-steps.tsv"));
        QVERIFY2(file.open(QIODevice::ReadOnly), qPrintable(file.fileName()));
        QMap<QString, Steps> byFamily;
        QStringList order;
        for (const QByteArray &line : file.readAll().split('\n')) {
            const QStringList fields = QString::fromUtf8(line).split(u'\t');
            if (fields.size() != 3)
                continue;
            if (!byFamily.contains(fields[0]))
                order << fields[0];
            byFamily[fields[0]].append({fields[1], fields[2]});
        }
        QCOMPARE(order, (QStringList{"NT", "DT", "T7600", "SIMPLE"}));
        for (const QString &family : order)
            QTest::newRow(qPrintable(family)) << family << byFamily[family];
    }
    void reviewedSteps()
    {
        QFETCH(QString, family);
        QFETCH(Steps, expected);
        QCOMPARE(cardOf(qPrintable(family), defaultFeatureCodes()), expected);
    }

    // The site's own codes choose the line: a changed code is printed, an
    // empty one gives way to the action's other code, and an action whose
    // every code is empty is left off the card.
    void siteCodes_data()
    {
        QTest::addColumn<QString>("factory");
        QTest::addColumn<QString>("site");
        QTest::addColumn<QString>("action");
        QTest::addColumn<QString>("printed"); // empty: the action is left off
        QTest::newRow("changed") << "*41"
                                 << "*99" << QStringLiteral("חטיפת שיחה") << "*99";
        QTest::newRow("empty, another code") << "*41"
                                             << "" << QStringLiteral("חטיפת שיחה") << "*40";
        QTest::newRow("empty, the only code") << "*760"
                                              << "" << QStringLiteral("צלצול תזכורת") << "";
    }
    void siteCodes()
    {
        QFETCH(QString, factory);
        QFETCH(QString, site);
        QFETCH(QString, action);
        QFETCH(QString, printed);
        FeatureCodeList codes = defaultFeatureCodes();
        const auto slot = std::find(codes.begin(), codes.end(), factory);
        QVERIFY(slot != codes.end());
        *slot = site;
        const Steps card = cardOf("NT", codes);
        const auto step =
            std::find_if(card.begin(), card.end(), [&](const auto &s) { return s.first == action; });
        if (printed.isEmpty()) {
            QVERIFY(step == card.end());
            QCOMPARE(card.size(), cardOf("NT", defaultFeatureCodes()).size() - 1);
        } else {
            QVERIFY(step != card.end());
            QVERIFY2(step->second.contains(printed), qPrintable(step->second));
        }
    }
};

QTEST_GUILESS_MAIN(tst_Card)
#include "tst_card.moc"
