#include "domain/paper/PaperDocument.h"

#include "domain/guide/ButtonTables.h"
#include "domain/guide/LetterTable.h"
#include "domain/guide/Literal.h"
#include "domain/guide/Navigator.h"
#include "domain/guide/PersonalProgramming.h"
#include "domain/guide/PhoneModels.h"
#include "domain/guide/ProgButtons.h"
#include "domain/guide/Topics.h"

#include <QRegularExpression>
#include <QSet>

namespace Paper {
namespace {

constexpr auto DisplayPicture = ":/guide/display.svg";
// The drawings the description of the family's phone shows.
constexpr auto NtPhonePicture = ":/guide/nt-phone.svg";
constexpr auto DigitalPhonePicture = ":/guide/digital-phone.svg";
constexpr auto T7600PhonePicture = ":/guide/digital-phone-t7600.svg";
// The user manual beside the program, as its cover names it.
const QString ManualName = QStringLiteral("מדריך למשתמש");
// Slots 0..2: the operator, an outside line, a group of outside lines.
constexpr int LastAccessSlot = 2;

// The tree's topics of the card, in the order the card lists them: answer,
// transfer, hold, park and pick up, pickup, conference, forwarding, do not
// disturb, voice mail, paging, redial, call back. A family whose tree lacks one
// leaves it out.
constexpr std::u16string_view CardTopics[] = {
    u"מענה לשיחה", u"העברת שיחה", u"החזק שיחה",    u"חנית שיחה",    u"חניה על קו או שלוחה",
    u"חטיפת שיחה", u"שיחת ועידה", u"עקוב אחרי",    u"נא לא להפריע", u"משיכת הודעות",
    u"כריזה",      u"חיוג חוזר",  u"צלצול תזכורת",
};

QList<int> columnWidths(std::initializer_list<int> widths)
{
    return QList<int>(widths);
}

Table fromCells(const QList<QStringList> &cells, QList<int> widths)
{
    Table table;
    table.cells = cells;
    table.widths = std::move(widths);
    return table;
}

QList<RenderedLine> blackLines(const QStringList &texts)
{
    QList<RenderedLine> lines;
    for (const QString &text : texts)
        lines.append({Ink::Current, text});
    return lines;
}

// The code slots a page's lines name, for any family.
QSet<int> pageSlots(const Page &page)
{
    QSet<int> codeSlots;
    for (const PageLine &line : page.lines) {
        for (const Piece &piece : line.pieces) {
            if (piece.slot >= 0)
                codeSlots.insert(piece.slot);
        }
    }
    return codeSlots;
}

Topic topicFor(const Family &family, const QString &text, int depth, const QString &section,
               const FeatureCodeList &codes)
{
    const QString familyTitle = fromView(family.title);
    const Navigator::TopicView view = Navigator::showTopic(text, family.value, familyTitle, codes);
    Topic topic;
    topic.text = text;
    topic.depth = depth;
    topic.section = section;
    topic.heading = (view.heading.isNull() ? text : view.heading).trimmed();
    switch (view.action()) {
    case TopicAction::Nothing:
        break;
    case TopicAction::DeviceDescription:
        topic.picture = QString::fromLatin1(family.series == PhoneSeries::NT      ? NtPhonePicture
                                            : family.series == PhoneSeries::T7600 ? T7600PhonePicture
                                                                                  : DigitalPhonePicture);
        break;
    case TopicAction::ModelPage:
        if (view.model) {
            topic.heading = modelHeading(*view.model).trimmed();
            topic.picture = modelPhotoPath(view.model->photo);
            const QString note = modelNoteText(view.model->note);
            if (!note.isEmpty())
                topic.lines.append({Ink::Red, note});
            // A run of spaces only pushed the rest onto the label's next line;
            // on paper the line wraps by itself.
            static const QRegularExpression spaces(QStringLiteral(" {2,}"));
            for (QString feature : modelFeatureTexts(*view.model))
                topic.lines.append({Ink::Black, QString(QChar(BulletChar)) + QLatin1Char(' ')
                                                    + feature.replace(spaces, QStringLiteral(" "))});
        }
        break;
    case TopicAction::ButtonTable: {
        const ButtonTable &keys = family.series == PhoneSeries::NT ? buttonTableNT() : buttonTableDigital();
        Table table =
            fromCells(buttonTableCells(keys), columnWidths({keys.widths[0], keys.widths[1], keys.widths[2]}));
        table.pictures.append(QString());
        for (int row = 1; row <= int(keys.rows.size()); ++row)
            table.pictures.append(keyPicturePath(keyPictureNumber(keys, row)));
        topic.tables.append(table);
        break;
    }
    case TopicAction::PersonalProgramming:
        topic.lines =
            blackLines(personalProgrammingSteps().split(QStringLiteral("\r\n"), Qt::SkipEmptyParts));
        topic.tables.append(fromCells(personalProgrammingCells(),
                                      columnWidths({FeatureOptionWidth, 1800, 1800, FeatureMeaningWidth})));
        break;
    case TopicAction::KeyProgramming:
        topic.lines = progButtonsPrint().lines;
        topic.tables.append(fromCells(progCodeCells(), columnWidths({ProgCodeWidths[0], ProgCodeWidths[1]})));
        break;
    case TopicAction::DisplayPicture:
        topic.picture = QString::fromLatin1(DisplayPicture);
        break;
    case TopicAction::PageRoutine:
        if (view.page) {
            topic.heading = view.rendered.heading.trimmed();
            topic.lines = view.rendered.lines;
            for (const SurfaceControl control : view.rendered.shows) {
                if (control == SurfaceControl::imgScreen)
                    topic.picture = QString::fromLatin1(DisplayPicture);
                // On screen the link completes the last line; paper names the manual.
                if (control == SurfaceControl::lblLink && !topic.lines.isEmpty())
                    topic.lines.last().text += QStringLiteral(" %1 (help.pdf)").arg(ManualName);
                if (control == SurfaceControl::cmdShowL) {
                    QList<int> widths(LetterTable::Cols, LetterTable::PressColumnWidth);
                    widths[0] = LetterTable::KeyColumnWidth;
                    topic.tables.append(fromCells(LetterTable::cells(), widths));
                }
            }
        }
        break;
    }
    return topic;
}

// The nodes under index, depth first, each with its depth.
void collect(const Navigator::Tree &tree, int index, int depth, QList<QPair<int, int>> *out)
{
    out->append({index, depth});
    for (const int child : tree.nodes()[index].children)
        collect(tree, child, depth + 1, out);
}

int rootOf(const Navigator::Tree &tree, int index)
{
    while (tree.nodes()[index].parent >= 0)
        index = tree.nodes()[index].parent;
    return index;
}

int findNode(const Navigator::Tree &tree, const QString &text)
{
    // Depth first, as the tree shows them, so the first match is the one on top.
    QList<QPair<int, int>> order;
    for (const int root : tree.roots())
        collect(tree, root, 0, &order);
    for (const auto &[index, depth] : order) {
        if (tree.nodes()[index].text == text)
            return index;
    }
    return -1;
}

// A step that only lifts the handset or presses the speaker key: it comes
// before most actions, so on the card it stands for one only when it is all
// the action is (answering a call).
bool takesTheLine(const QString &text)
{
    return text.contains(u"הרם שפופרת") || text.contains(u"[SP-PHONE]");
}

QList<CardStep> cardSteps(const Family &family, const Navigator::Tree &tree, const FeatureCodeList &codes)
{
    QList<CardStep> steps;
    const QString familyTitle = fromView(family.title);
    for (const std::u16string_view action : CardTopics) {
        const QString text = fromView(action);
        if (findNode(tree, text) < 0)
            continue;
        const Navigator::TopicView view = Navigator::showTopic(text, family.value, familyTitle, codes);
        if (!view.page)
            continue;
        // The codes that do the action: the access codes of the exchange, the
        // outside line and the operator, do it on no page of their own.
        QStringList given;
        bool namesCodes = false;
        const QSet<int> used = pageSlots(*view.page);
        for (const int slot : used) {
            if (slot <= LastAccessSlot && used.size() > 1)
                continue;
            namesCodes = true;
            if (!codes[slot].trimmed().isEmpty())
                given.append(codes[slot].trimmed());
        }
        if (namesCodes && given.isEmpty())
            continue; // every code it needs is empty at this site
        // The first line that carries one of its codes; else the first step
        // (a line with a bullet) that does more than take the line, else the
        // first step, else the first line of text.
        const RenderedLine *withCode = nullptr;
        const RenderedLine *firstStep = nullptr;
        const RenderedLine *firstAction = nullptr;
        const RenderedLine *firstText = nullptr;
        for (const RenderedLine &line : view.rendered.lines) {
            if (line.text.trimmed().isEmpty())
                continue;
            if (!firstText)
                firstText = &line;
            if (line.text.contains(QChar(BulletChar))) {
                if (!firstStep)
                    firstStep = &line;
                if (!firstAction && !takesTheLine(line.text))
                    firstAction = &line;
            }
            if (!withCode && std::any_of(given.begin(), given.end(), [&](const QString &code) {
                    return line.text.contains(code);
                }))
                withCode = &line;
        }
        const RenderedLine *chosen = withCode      ? withCode
                                     : firstAction ? firstAction
                                     : firstStep   ? firstStep
                                                   : firstText;
        if (chosen)
            steps.append({text, {Ink::Current, chosen->text.trimmed()}});
    }
    return steps;
}

} // namespace

const Family *familyByName(const QString &name)
{
    static const struct {
        const char *name;
        std::u16string_view button;
    } names[] = {{"NT", u"cmdNT"}, {"DT", u"cmdDT"}, {"T7600", u"cmdT7600"}, {"SIMPLE", u"cmdSimple"}};
    for (const auto &entry : names) {
        if (name.compare(QLatin1String(entry.name), Qt::CaseInsensitive) != 0)
            continue;
        for (const Family &family : families()) {
            if (family.button == entry.button)
                return &family;
        }
    }
    return nullptr;
}

Table codeTable(const FeatureCodeList &codes)
{
    Table table;
    table.cells.append({QStringLiteral("שירות"), QStringLiteral("קוד")});
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        table.cells.append({featureCodeSlots()[slot].name.toString(), codes[slot]});
    table.widths = {5, 2};
    return table;
}

std::optional<Document> buildDocument(const Family &family, Scope scope, const QString &text,
                                      const FeatureCodeList &codes, QString *error)
{
    Document document;
    document.scope = scope;
    document.family = fromView(family.buttonCaption);
    document.date = QDate::currentDate();
    document.codes = codes;
    const Navigator::Tree tree = Navigator::familyTree(family);

    QList<QPair<int, int>> nodes;
    if (scope == Scope::Topic || scope == Scope::Branch) {
        const int index = findNode(tree, text);
        if (index < 0) {
            if (error)
                *error = QStringLiteral("הנושא \"%1\" אינו במדריך של משפחה זו").arg(text);
            return std::nullopt;
        }
        if (scope == Scope::Topic)
            nodes.append({index, 0});
        else
            collect(tree, index, 0, &nodes);
    } else if (scope == Scope::Guide) {
        for (const int root : tree.roots())
            collect(tree, root, 0, &nodes);
    } else {
        document.steps = cardSteps(family, tree, codes);
        return document;
    }
    for (const auto &[index, depth] : nodes) {
        const QString section = tree.nodes()[rootOf(tree, index)].text;
        document.topics.append(topicFor(family, tree.nodes()[index].text, depth, section, codes));
    }
    return document;
}

} // namespace Paper
