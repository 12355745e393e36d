#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"
#include "domain/guide/PhoneModels.h"

#include <QTest>

class tst_Navigator : public QObject {
    Q_OBJECT
private slots:
    // A group under a key that is not there yet is left out, as the window's
    // tree leaves it out; nodes keep the order they were added in.
    void treeAddsGroupsUnderTheirKeys()
    {
        static constexpr TreeNode top[] = {{u"A", u"a"}, {u"B"}};
        static constexpr TreeNode under[] = {{u"A1"}, {u"A2"}};
        static constexpr TreeNode orphans[] = {{u"X"}};
        const NodeGroup groups[] = {{u"", top}, {u"missing", orphans}, {u"a", under}};
        Navigator::Tree tree;
        const QList<int> added = tree.add(groups);
        QCOMPARE(added.size(), 4);
        QCOMPARE(tree.roots().size(), 2);
        QCOMPARE(tree.textsInOrder(), (QStringList{"A", "A1", "A2", "B"}));
        QCOMPARE(tree.nodes()[added[2]].parent, added[0]);
        tree.clear();
        QVERIFY(tree.textsInOrder().isEmpty());
    }

    // Every topic of every family's tree resolves to something it can show,
    // and the guide's families can be found by their value.
    void everyTreeTopicShowsSomething()
    {
        const FeatureCodeList codes = defaultFeatureCodes();
        for (const Family &family : families()) {
            QCOMPARE(Navigator::findFamily(family.value)->value, family.value);
            const Navigator::Tree tree = Navigator::familyTree(family);
            QVERIFY(!tree.roots().isEmpty());
            int pages = 0;
            for (const QString &text : tree.textsInOrder()) {
                const Navigator::TopicView view =
                    Navigator::showTopic(text, family.value, fromView(family.title), codes);
                if (view.action() == TopicAction::PageRoutine && view.page) {
                    ++pages;
                    QVERIFY2(view.heading.startsWith(fromView(family.title)), qPrintable(text));
                    QCOMPARE(view.panel, QStringLiteral("picText"));
                }
                if (view.action() == TopicAction::ModelPage)
                    QVERIFY2(view.model, qPrintable(text));
            }
            QVERIFY(pages > 0);
        }
        QVERIFY(!Navigator::findFamily(7));
    }

    void topicsThatAreNotInTheGuideShowNothing()
    {
        const auto view = Navigator::showTopic(u"no such topic", 0, QString(), defaultFeatureCodes());
        QVERIFY(!view.topic);
        QCOMPARE(view.action(), TopicAction::Nothing);
        QVERIFY(view.panel.isEmpty());
    }

    // The codes a page prints are the ones given, not the defaults.
    void pagesPrintTheCodesGiven()
    {
        const Family &family = families().front();
        FeatureCodeList codes = defaultFeatureCodes();
        codes.fill(QStringLiteral("#987"));
        bool seen = false;
        for (const QString &text : Navigator::familyTree(family).textsInOrder()) {
            const auto view = Navigator::showTopic(text, family.value, fromView(family.title), codes);
            for (const RenderedLine &line : view.rendered.lines)
                seen = seen || line.text.contains(QStringLiteral("#987"));
        }
        QVERIFY(seen);
    }
};

QTEST_GUILESS_MAIN(tst_Navigator)
#include "tst_navigator.moc"
