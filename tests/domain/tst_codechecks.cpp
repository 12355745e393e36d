/*
 * Exercises the feature-code checks, the wording and line layout of their marks, the diff between
 * two code tables, the agreement of each slot's situations with the guide pages, and reading and
 * writing the code file. Each table is the factory table with a few slots overwritten. Marks are
 * reduced to short strings and sorted, so a data row can list them in any order. The page check
 * renders each page of the listed areas for every family value, with a marker in place of each
 * code, and reads the nearest cue line above each marker. The file tests damage the bytes the
 * writer produces, so they depend on its exact formatting.
 */
#include "domain/CodeChecks.h"
#include "domain/CodeFile.h"
#include "domain/guide/Page.h"

#include <QTest>

#include <algorithm>

#include <map>
#include <set>

namespace {

using Changes = QMap<int, QString>;

// Slots absent from the map keep their factory code, so a data row names only the slots it
// changes. For example, {{10, "6"}} alters slot 10 alone.
FeatureCodeList factoryWith(const Changes &changes)
{
    FeatureCodeList codes = defaultFeatureCodes();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        codes[it.key()] = it.value();
    return codes;
}

// A mark in a few characters: "prefix:35,4", "ext:0:100,101+95".
QString brief(const CodeMark &mark)
{
    // Indexed by the kind's numeric value, so the order of these words must follow the values of
    // CodeMark::Kind. The expected strings in marks_data are written with these words.
    static const char *const kinds[] = {"prefix", "dup", "ext", "bad", "empty"};
    QStringList slotNumbers;
    for (int slot : mark.featureSlots)
        slotNumbers << QString::number(slot);
    QString text = QString::fromLatin1(kinds[int(mark.kind)]) + u':' + slotNumbers.join(u',');
    // Only extension marks carry the register numbers. In "ext:0:100,101,102,103,104+95", five
    // extensions are named and 95 more are only counted, which accounts for all 100 numbers of
    // numbers(100, 199).
    if (mark.kind == CodeMark::Kind::Extension) {
        text += u':' + mark.extensions.join(u',');
        if (mark.moreExtensions)
            text += QStringLiteral("+%1").arg(mark.moreExtensions);
    }
    return text;
}

// Sorted so the comparison does not depend on the order in which checkCodes returns its marks.
// marks() sorts the expected list the same way.
QStringList briefs(const QList<CodeMark> &marks)
{
    QStringList list;
    for (const CodeMark &mark : marks)
        list << brief(mark);
    list.sort();
    return list;
}

// Both ends are included, so numbers(100, 199) gives 100 strings. A range with from greater than
// to gives an empty list.
QStringList numbers(int from, int to)
{
    QStringList list;
    for (int n = from; n <= to; ++n)
        list << QString::number(n);
    return list;
}

// Removes the LEFT-TO-RIGHT MARK that the mark text places around each code, so substring checks
// can match plain text across those boundaries.
QString stripMarks(QString text)
{
    return text.remove(QChar(0x200E));
}

// When the lines of a page say the code is dialled: the nearest line at or
// above it that tells, within its part of the page (a red heading starts one).
CodeSituations cueOf(const QString &line)
{
    // The phrases are tried in this order, so a line that matches several gets the first
    // situation. A result of 0 means the line gives no cue, and the caller keeps looking further
    // up.
    if (line.contains(u"צליל תפוס") || line.contains(u"לשלוחה רצוייה"))
        return BusyOrRinging;
    if (line.contains(u"בזמן שיחה") || line.contains(u"בזמן השיחה") || line.contains(u"FLASH")
        || line.contains(u"לשיחה המקורית"))
        return InCall;
    if (line.contains(u"הרם שפופרת"))
        return DialTone;
    return 0;
}

QString marker(int slot)
{
    // The brackets keep one slot's marker from being found inside another's. For example, ⟦3⟧ is
    // not a substring of ⟦35⟧, because 3 there is followed by 5 and not by the closing bracket.
    return QStringLiteral("\u27E6%1\u27E7").arg(slot);
}

// Only the areas listed here are rendered by situationsAgreeWithThePages. A slot printed only in
// an area not in this list counts as printed nowhere, and must then name no page.
std::span<const Page> (*const pageAreas[])() = {basicOperationPages, callHandlingPages, extensionSettingPages,
                                                diallingPages,       additionsPages,    displayMenuPages,
                                                managerPages,        shortcutsPages};

} // namespace

class tst_CodeChecks : public QObject {
    Q_OBJECT

private slots:
    void marks_data()
    {
        // Each row gives the factory-table slots it overwrites, the register's extension numbers,
        // and the briefs of the marks expected.
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<QStringList>("expected");

        // A table with no changes and no register must raise no mark. The rows below rely on this,
        // expecting marks only from the slots they change.
        QTest::newRow("factory table") << Changes{} << QStringList{} << QStringList{};
        // A register of 100 to 199, together with 200 and 500, clashes with no factory code.
        QTest::newRow("factory table, small register")
            << Changes{} << (numbers(100, 199) << QStringLiteral("200") << QStringLiteral("500"))
            << QStringList{};
        QTest::newRow("factory pairs given another shared code")
            << Changes{{3, "*99"}, {8, "*99"}, {9, "*59"}, {15, "*59"}} << QStringList{} << QStringList{};

        // A code that begins another of the same situation.
        QTest::newRow("dial tone: *8 and *82")
            << Changes{{35, "*8"}, {4, "*82"}} << QStringList{} << QStringList{"prefix:35,4"};
        // The brief lists the slot of the shorter code first: slot 1 holding "7" begins slot 2
        // holding "70".
        QTest::newRow("dial tone: 7 and 70")
            << Changes{{1, "7"}, {2, "70"}} << QStringList{} << QStringList{"prefix:1,2"};
        // One prefix mark is raised per longer code, so a code that begins two others gives two
        // marks.
        QTest::newRow("in a call: *5 before hold and park")
            << Changes{{15, "*5"}} << QStringList{} << QStringList{"prefix:15,11", "prefix:15,9"};
        // The mark names slot 5 first, so slot 5's factory code is the shorter one: "*", which
        // begins the "*1" put into slot 10.
        QTest::newRow("at busy tone: * and *1")
            << Changes{{10, "*1"}} << QStringList{} << QStringList{"prefix:5,10"};
        // A busy-tone code is not compared with dial-tone codes, because prefix marks are raised
        // only within one situation.
        QTest::newRow("busy tone code beside dial tone codes")
            << Changes{{10, "50"}} << QStringList{} << QStringList{};

        // The same code twice.
        QTest::newRow("same code, dial tone")
            << Changes{{4, "*41"}} << QStringList{} << QStringList{"dup:4,13"};
        // The duplicate names slot 6 with slot 10, so slot 6's factory code is "6".
        QTest::newRow("same code, busy tone")
            << Changes{{10, "6"}} << QStringList{} << QStringList{"dup:6,10"};
        // Slot 22 serves two situations, and the clash is found through the one it shares with
        // slot 9.
        QTest::newRow("same code, a slot of two situations")
            << Changes{{9, "*55"}} << QStringList{} << QStringList{"dup:9,22"};
        // An equal code in a situation that does not overlap raises no mark.
        QTest::newRow("same code, different situations")
            << Changes{{5, "*40"}} << QStringList{} << QStringList{};

        // The register.
        QTest::newRow("code that extension numbers begin with")
            << Changes{{0, "1"}} << numbers(100, 199) << QStringList{"ext:0:100,101,102,103,104+95"};
        // Only the equal extension is listed; 206 neither equals nor begins with "205".
        QTest::newRow("code equal to an extension")
            << Changes{{33, "205"}} << QStringList{"205", "206"} << QStringList{"ext:33:205"};
        // " 50 " is read as 50 and named once, while 51 clashes with nothing. The mark goes to
        // slot 20, whose code extension 50 begins.
        QTest::newRow("extension that begins a code")
            << Changes{} << QStringList{"50", " 50 ", "51"} << QStringList{"ext:20:50"};
        // The extensions are named shortest first, then in order within a length, whatever their
        // order in the register.
        QTest::newRow("extensions named short before long")
            << Changes{{0, "1"}} << QStringList{"1000", "100", "12", "10"}
            << QStringList{"ext:0:10,12,100,1000"};
        // Unlike row "code equal to an extension", an extension equal to the voice-mail code is
        // not a clash. An extension that the voice-mail code begins is still marked, as the next
        // row shows.
        QTest::newRow("voice mail is its own extension")
            << Changes{} << QStringList{"500", "501"} << QStringList{};
        QTest::newRow("extension that the voice-mail code begins")
            << Changes{} << QStringList{"500", "5001"} << QStringList{"ext:20:5001"};
        // The expected list is empty, so a busy-tone code raises no register mark, even against
        // extensions that it begins.
        QTest::newRow("busy tone code beside extensions")
            << Changes{{10, "2"}} << numbers(200, 210) << QStringList{};

        // Form.
        QTest::newRow("letter") << Changes{{5, "*a"}} << QStringList{} << QStringList{"bad:5"};
        // A trailing space makes a code bad, whereas spaces around a register number are ignored.
        QTest::newRow("space") << Changes{{1, "9 "}} << QStringList{} << QStringList{"bad:1"};
        // A non-Latin letter is marked bad like a Latin one.
        QTest::newRow("Hebrew letter")
            << Changes{{2, QStringLiteral("ש")}} << QStringList{} << QStringList{"bad:2"};
        // Each empty code gets its own mark. Two empty codes are not duplicates, and an empty code
        // begins no extension.
        QTest::newRow("empty codes clash with nothing")
            << Changes{{0, ""}, {2, ""}} << numbers(100, 101) << QStringList{"empty:0", "empty:2"};
    }
    void marks()
    {
        QFETCH(Changes, changes);
        QFETCH(QStringList, extensions);
        QFETCH(QStringList, expected);
        // Sorted to match briefs(), which sorts what checkCodes returns.
        expected.sort();
        QCOMPARE(briefs(checkCodes(factoryWith(changes), extensions)), expected);
    }

    void markTextNamesCodesAndFeatures()
    {
        // These changes give one prefix clash (*8 and *82) and one register clash (1 against 100
        // to 199). The indexing below relies on checkCodes returning the prefix mark first.
        const FeatureCodeList codes = factoryWith({{35, "*8"}, {4, "*82"}, {0, "1"}});
        const QList<CodeMark> marks = checkCodes(codes, numbers(100, 199));
        QCOMPARE(marks.size(), 2);
        // text() looks the codes up in the table it is given, so the slot names and both codes
        // must appear in the wording.
        const QString prefix = stripMarks(marks[0].text(codes));
        for (const QString &part :
             {featureCodeSlots()[35].name.toString(), featureCodeSlots()[4].name.toString(),
              QStringLiteral("(*8)"), QStringLiteral("(*82)")})
            QVERIFY2(prefix.contains(part), qPrintable(prefix));
        // The extension wording follows the same limit as the brief: five numbers named, then a
        // count of the other 95.
        const QString extension = stripMarks(marks[1].text(codes));
        QVERIFY2(extension.contains(u"100, 101, 102, 103, 104 ועוד 95"), qPrintable(extension));
        // Codes keep their dial order inside the right-to-left text.
        QVERIFY(marks[0].text(codes).contains(QStringLiteral("\u200E*8\u200E")));
    }

    // A box's lines: the codes a code begins share a line, and past the
    // limit the other marks are counted; no mark is dropped unsaid.
    void markLines_data()
    {
        // Each row gives the slot whose box is drawn, the line limit, the exact number of lines
        // expected, and the smallest count that the last line must show.
        QTest::addColumn<Changes>("changes");
        QTest::addColumn<QStringList>("extensions");
        QTest::addColumn<int>("slot");
        QTest::addColumn<int>("maxLines");
        QTest::addColumn<int>("lines");
        QTest::addColumn<int>("counted"); // at least, on the last line

        // Slot 35 has only the prefix mark, so its box is that mark's own text, which markLines()
        // compares exactly.
        QTest::newRow("one mark, its own text")
            << Changes{{35, "*8"}, {4, "*82"}} << QStringList{} << 35 << 4 << 1 << 0;
        // The same prefix mark also appears in the box of the longer code, slot 4.
        QTest::newRow("the longer code of a prefix")
            << Changes{{35, "*8"}, {4, "*82"}} << QStringList{} << 4 << 4 << 1 << 0;
        // All the prefix marks of *7 collapse into one line naming the codes it begins.
        QTest::newRow("*7 begins a dozen codes: one line")
            << Changes{{1, "*7"}} << QStringList{} << 1 << 4 << 1 << 0;
        // The register clash with *70 and *71 is a different kind of mark, so it takes a second
        // line.
        QTest::newRow("*7 with the register")
            << Changes{{1, "*7"}} << QStringList{"*70", "*71"} << 1 << 4 << 2 << 0;
        // Slot 0 is duplicated by three other slots, giving three marks, which fit within four
        // lines without a count.
        QTest::newRow("four of one code: three duplicates fit")
            << Changes{{0, "*98"}, {1, "*98"}, {2, "*98"}, {4, "*98"}} << QStringList{} << 0 << 4 << 3 << 0;
        // Slot 0 has five duplicate marks but only four lines. Three marks are shown and the
        // fourth line counts the remaining 2.
        QTest::newRow("six of one code: the rest counted")
            << Changes{{0, "*98"}, {1, "*98"}, {2, "*98"}, {4, "*98"}, {13, "*98"}, {35, "*98"}}
            << QStringList{} << 0 << 4 << 4 << 2;
        // Slots 0 and 2 duplicate slot 1, and *7 also begins other codes. With room for two lines,
        // a folded begun line adds all of its prefix marks to the count, so the count is at least
        // 3 rather than 2.
        QTest::newRow("a begun line counts all its codes")
            << Changes{{1, "*7"}, {0, "*7"}, {2, "*7"}} << QStringList{} << 1 << 2 << 2 << 3;
    }
    void markLines()
    {
        QFETCH(Changes, changes);
        QFETCH(QStringList, extensions);
        QFETCH(int, slot);
        QFETCH(int, maxLines);
        QFETCH(int, lines);
        QFETCH(int, counted);
        const FeatureCodeList codes = factoryWith(changes);
        const QList<CodeMark> marks = checkCodes(codes, extensions);
        // Only marks naming the slot belong in its box, whichever position the slot takes in
        // featureSlots.
        QList<CodeMark> own;
        for (const CodeMark &mark : marks) {
            if (mark.featureSlots.contains(slot))
                own << mark;
        }
        // Qualified with :: because the unqualified name would find this test slot, which is also
        // called markLines.
        const QStringList shown = ::markLines(marks, slot, codes, maxLines);
        QCOMPARE(shown.size(), lines);
        // The last line counts the marks left: at least as many as expected.
        const QString last = stripMarks(shown.last());
        // The count line is the opening phrase, a number and a closing word, and section(' ', 1,
        // 1) takes the number as the second word. Any other last line counts 0.
        const int left = last.startsWith(QStringLiteral("ועוד ")) && last.endsWith(QStringLiteral(" סימונים"))
                             ? last.section(u' ', 1, 1).toInt()
                             : 0;
        // A row expecting no count forbids a count line; otherwise the line may count more than
        // expected, but not fewer.
        QVERIFY2(counted == 0 ? left == 0 : left >= counted, qPrintable(last));
        if (own.size() == 1)
            QCOMPARE(shown, QStringList{own[0].text(codes)});
        // Every mark is told: on a line of its own, counted, or its code on
        // the line of the codes this one begins.
        int told = left;
        // Holds the distinct codes of the slots that this slot's code begins. It is deduplicated
        // by code text, because two slots holding the same longer code appear only once on the
        // begun line.
        QStringList begunCodes;
        for (const CodeMark &mark : own) {
            if (mark.kind == CodeMark::Kind::Prefix && mark.featureSlots[0] == slot) {
                if (!begunCodes.contains(codes[mark.featureSlots[1]]))
                    begunCodes << codes[mark.featureSlots[1]];
            }
        }
        // Each line accounts for marks in one of three ways: a count line is already included in
        // told, an ordinary line tells one mark, and the begun line is checked in detail below.
        for (const QString &line : shown) {
            if (line.startsWith(QStringLiteral("ועוד")))
                continue;
            if (!line.contains(QStringLiteral("(%1) הוא תחילת הקוד של").arg(dialOrder(codes[slot])))) {
                ++told;
                continue;
            }
            // Takes the part between the begun-line phrase and the colon, which is the list of
            // codes that this code begins.
            const QString list = line.section(QStringLiteral("הוא תחילת הקוד של "), 1).section(u':', 0, 0);
            for (const QString &code : std::as_const(begunCodes))
                QVERIFY2(list.contains(dialOrder(code)) || list.contains(QStringLiteral(" ועוד ")),
                         qPrintable(list));
            // Every named code is wrapped in two LEFT-TO-RIGHT MARKs, so halving their count gives
            // the codes named. Adding the number after the "and more" phrase must give the
            // distinct begun codes. For example, 6 marks and a tail of 4 make 3 + 4 = 7.
            QCOMPARE(int(list.count(u'\u200E')) / 2 + list.section(QStringLiteral(" ועוד "), 1).toInt(),
                     int(begunCodes.size()));
            // The begun line stands for every prefix mark in which this slot holds the shorter
            // code, even several marks for one code, so all of them are added at once.
            told += int(std::count_if(own.begin(), own.end(), [&](const CodeMark &mark) {
                return mark.kind == CodeMark::Kind::Prefix && mark.featureSlots[0] == slot;
            }));
        }
        // Every mark of the slot must be told exactly once: on its own line, on the begun line, or
        // in the count.
        QCOMPARE(told, int(own.size()));
    }

    // What an import or the editor lists: each slot that differs, in slot
    // order, with the code it had and the one it gets.
    void changesBetweenTables()
    {
        // The first slot gets a longer code and the last is emptied. An emptied code counts as a
        // change whose new code is an empty string.
        const FeatureCodeList from = defaultFeatureCodes();
        FeatureCodeList to = from;
        to[0] = from[0] + QStringLiteral("9");
        to[FeatureCodeCount - 1] = QString();
        const QList<CodeChange> changes = codeChanges(from, to);
        QCOMPARE(changes.size(), 2);
        QCOMPARE(changes[0].slot, 0);
        QCOMPARE(changes[0].from, from[0]);
        QCOMPARE(changes[0].to, to[0]);
        QCOMPARE(changes[1].slot, FeatureCodeCount - 1);
        QCOMPARE(changes[1].from, from[FeatureCodeCount - 1]);
        QCOMPARE(changes[1].to, QString());
        // Identical tables yield no change at all.
        QVERIFY(codeChanges(from, from).isEmpty());
    }

    // Each slot's situation agrees with the lines of the pages that print it.
    void situationsAgreeWithThePages()
    {
        // Markers in place of the codes let each slot's code be found in the rendered text,
        // whatever its factory code.
        FeatureCodeList markers;
        for (int slot = 0; slot < FeatureCodeCount; ++slot)
            markers[slot] = marker(slot);
        std::map<int, CodeSituations> seen;
        std::map<int, std::set<QString>> pagesOf;
        for (auto area : pageAreas) {
            for (const Page &page : area()) {
                // The three family values 0, 1 and 2 are rendered, so a code printed for any one
                // family is checked.
                for (int family = 0; family <= 2; ++family) {
                    const RenderedPage rendered = renderPage(page, family, QString(), markers);
                    for (qsizetype at = 0; at < rendered.lines.size(); ++at) {
                        for (int slot = 0; slot < FeatureCodeCount; ++slot) {
                            if (!rendered.lines[at].text.contains(marker(slot)))
                                continue;
                            CodeSituations cue = 0;
                            // The search walks up from the marker's own line and stops at the
                            // first cue. A red line is still read for a cue before the search
                            // breaks, so a heading's own words count, but nothing above that
                            // heading does.
                            for (qsizetype up = at; up >= 0 && !cue; --up) {
                                cue = cueOf(rendered.lines[up].text);
                                if (rendered.lines[up].colour == Ink::Red)
                                    break;
                            }
                            // With no cue in the slot's part of the page, the code is taken to be
                            // dialled at dial tone.
                            if (!cue)
                                cue = DialTone;
                            const QString routine =
                                QString::fromUtf16(page.routine.data(), page.routine.size());
                            // The cue must be one of the slot's declared situations.
                            QVERIFY2(slotSituations()[slot].situations & cue,
                                     qPrintable(QStringLiteral("slot %1 on %2: %3")
                                                    .arg(slot)
                                                    .arg(routine, rendered.lines[at].text)));
                            // Collects every situation and page in which the slot's code is shown,
                            // for the second pass.
                            seen[slot] |= cue;
                            pagesOf[slot].insert(routine);
                        }
                    }
                }
            }
        }
        // A slot printed on no page must name no page and still declare some situation. Otherwise
        // its declared situations must equal exactly those seen, so a declared situation that no
        // page shows fails.
        for (int slot = 0; slot < FeatureCodeCount; ++slot) {
            const SlotSituation &line = slotSituations()[slot];
            const QString page = QString::fromUtf16(line.page.data(), line.page.size());
            if (pagesOf[slot].empty()) {
                QVERIFY2(page.isEmpty(), qPrintable(QString::number(slot)));
                QVERIFY(line.situations != 0);
                continue;
            }
            // The page named prints the code, and every situation given is shown by some page.
            QVERIFY2(pagesOf[slot].count(page),
                     qPrintable(QStringLiteral("slot %1: %2").arg(slot).arg(page)));
            QCOMPARE(int(line.situations), int(seen[slot]));
        }
    }

    void fileRoundTrip()
    {
        // The table includes an empty code, a code with a letter and a long code. The file keeps
        // them as they are, even though checkCodes would mark two of them.
        const FeatureCodeList codes = factoryWith({{0, ""}, {5, "*a"}, {33, "#12345"}});
        FeatureCodeList read;
        QString reason;
        QVERIFY(CodeFile::read(CodeFile::write(codes), &read, &reason));
        QCOMPARE(read, codes);
        // The file names each slot by its name, checked here with slot 3's name in UTF-8.
        QVERIFY(CodeFile::write(codes).contains(featureCodeSlots()[3].name.toUtf8()));
    }

    void damagedFileIsRefused_data()
    {
        QTest::addColumn<QByteArray>("bytes");
        // Each damaged input is an edited copy of a good file, so every row differs from a
        // readable file in one way.
        const QByteArray good = CodeFile::write(defaultFeatureCodes());
        QByteArray cut = good;
        cut.chop(40);
        QByteArray twice = good;
        // This replace matches the writer's exact spacing and line ends. If that text is not
        // found, nothing changes, the bytes stay readable and the row fails.
        twice.replace("\"slot\": 1\n", "\"slot\": 0\n");
        QByteArray tooLong = good;
        // Relies on the factory table holding "*751", the code that slot 3 renders on the guide
        // pages.
        tooLong.replace("\"*751\"", "\"*7510000\"");
        QByteArray number = good;
        number.replace("\"*49\"", "49");
        QByteArray version = good;
        version.replace("\"version\": 1", "\"version\": 2");
        QTest::newRow("cut short") << cut;
        QTest::newRow("not JSON") << QByteArray("\x89PNG\r\n\x1a\n");
        QTest::newRow("empty") << QByteArray();
        QTest::newRow("foreign JSON") << QByteArray(R"({"name": "x", "codes": []})");
        QTest::newRow("array") << QByteArray("[1,2,3]");
        QTest::newRow("a slot twice") << twice;
        QTest::newRow("code too long") << tooLong;
        QTest::newRow("code not text") << number;
        QTest::newRow("unknown version") << version;
        // One byte over CodeFile::MaxSize, made of spaces.
        QTest::newRow("too large") << QByteArray(CodeFile::MaxSize + 1, ' ');
    }
    void damagedFileIsRefused()
    {
        QFETCH(QByteArray, bytes);
        // A sentinel in slot 0 shows whether a refused read wrote into the table.
        FeatureCodeList codes = defaultFeatureCodes();
        codes[0] = QStringLiteral("kept");
        QString reason;
        // A refused read must return false, give a reason, and leave the table exactly as it was,
        // not partly filled.
        QVERIFY(!CodeFile::read(bytes, &codes, &reason));
        QVERIFY(!reason.isEmpty());
        QCOMPARE(codes[0], QStringLiteral("kept"));
    }
};

// Runs the tests under a QCoreApplication, with no GUI.
QTEST_GUILESS_MAIN(tst_CodeChecks)
#include "tst_codechecks.moc"
