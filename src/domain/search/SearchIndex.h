#pragma once

#include "domain/Entries.h"
#include "domain/FeatureCodes.h"
#include "domain/search/Query.h"
#include "domain/search/WordIndex.h"

#include <QHash>
#include <QList>
#include <QString>

#include <array>
#include <optional>
#include <vector>

struct Family;

// One search over the guide of every family, the register and the phone book,
// shared by the windows and the command line. It is filled once and then told
// of each change, so it follows the data without being rebuilt.
namespace Search {

enum class Group { FamilyOnShow, OtherFamilies, Extensions, Lines, PhoneBook };
inline constexpr int GroupCount = 5;

struct MarkedText {
    QString text;
    QList<Span> marks; // the matched words
};

struct Result {
    Group group = Group::FamilyOnShow;
    const Family *family = nullptr; // a guide topic: its family
    QString topic;                  // a guide topic: its text in the tree
    int line = -1;                  // a guide topic: the page line that matched, if any
    EntryId id = NoEntry;           // an entry: its identity in its store
    MarkedText title;               // the topic's text, or the entry's name
    MarkedText detail;              // the matched line or the page heading; the entry's number and more
    int score = 0;
};

struct ResultGroup {
    Group group = Group::FamilyOnShow;
    int total = 0; // all that matched; results holds the best of them
    QList<Result> results;
};

struct Results {
    Query query;
    std::array<ResultGroup, GroupCount> groups;

    int total() const;
};

// A guide topic as the index holds it: its family, its text in the tree, the
// heading without the family's title, and its page's lines, one row each.
struct GuideDocument {
    const Family *family = nullptr;
    QString topic;
    QString heading;
    QStringList lines;

    // The fields it is found by: the topic and heading (primary), then each line.
    QList<WordIndex::Field> fields(QString *title) const;
};
// Every topic the guide shows something for, each family's once, in the order
// the index numbers them (the order of equal results).
std::vector<GuideDocument> guideDocuments(const FeatureCodeList &codes);
// The fields a register entry is found by: its number, name and department.
std::array<WordIndex::Field, 3> registerFields(const RegisterEntry &entry);

class SearchIndex {
public:
    // The guide's pages as they read with these codes; the pages are indexed
    // again only when the codes differ from the ones indexed.
    void setCodes(const FeatureCodeList &codes);

    // Whether the entries have been given; until then the index holds none.
    bool hasEntries() const { return m_hasEntries; }
    void setEntries(const QList<RegisterEntry> &extensions, const QList<RegisterEntry> &lines,
                    const QList<PhoneBookEntry> &book);
    // The entries of from, as it holds them now, in place of these; the
    // guide stays as this index has it.
    void takeEntries(SearchIndex &&from);
    // Adds the entry, or replaces the one with its identity.
    void putRegister(RegisterKind kind, const RegisterEntry &entry);
    void removeRegister(RegisterKind kind, EntryId id);
    void putPhoneBook(const PhoneBookEntry &entry);
    void removePhoneBook(EntryId id);

    // The best perGroup results of each group, best first; shown is the family
    // whose guide is on show.
    Results search(QStringView text, const Family &shown, int perGroup = 50);
    // Searches for a text of one character ahead of time and keeps the
    // results, which the same search then returns at once until the index
    // changes: a first keystroke is one character.
    void searchAhead(QChar text, const Family &shown, int perGroup = 50);

private:
    // Its page's lines are kept in one string, each line's end in a short
    // list: the index holds every family's guide, and a string per line
    // costs more than the line.
    struct GuideTopic {
        const Family *family;
        QString text;
        QString heading; // the section and title, without the family's
        QString lines;
        QList<int> lineEnds;

        qsizetype lineCount() const { return lineEnds.size(); }
        QStringView line(qsizetype i) const
        {
            const int start = i == 0 ? 0 : lineEnds[i - 1];
            return QStringView(lines).mid(start, lineEnds[i] - start);
        }
    };
    // What an entry document stands for: its group and its place in the
    // group's list (-1 once it is removed).
    struct EntryDocument {
        Group group;
        qsizetype entry;
    };
    // The entries are indexed in two halves, each with an index of its own,
    // so that the two are read in at the same time.
    static constexpr int ShardCount = 2;
    struct Shard {
        WordIndex index;
        std::vector<EntryDocument> documents; // by document number of index
    };
    struct DocumentPlace {
        int shard;
        int document;
    };

    void indexGuide();
    void indexEntry(Shard *shard, Group group, qsizetype entry) const;
    void putEntry(Group group, qsizetype entry);
    void removeEntry(Group group, EntryId id);
    EntryId idOf(Group group, qsizetype entry) const;
    const QList<RegisterEntry> &registerList(Group group) const
    {
        return group == Group::Lines ? m_lines : m_extensions;
    }
    Result guideResult(const Query &query, const GuideTopic &topic) const;
    Result entryResult(const Query &query, const EntryDocument &document) const;

    std::optional<FeatureCodeList> m_codes;
    WordIndex m_guide;
    std::vector<GuideTopic> m_topics; // by document number of m_guide

    bool m_hasEntries = false;
    // The entries as indexed; a changed entry is added at the end, and the
    // one it replaces stays, no longer indexed, until the next setEntries.
    QList<RegisterEntry> m_extensions;
    QList<RegisterEntry> m_lines;
    QList<PhoneBookEntry> m_book;
    std::array<Shard, ShardCount> m_shards;
    std::array<QHash<EntryId, DocumentPlace>, GroupCount> m_byId;
    std::array<std::vector<WordIndex::Hit>, GroupCount> m_hits; // of the last search
    struct Ahead {
        QChar text;
        const Family *shown;
        int perGroup;
        Results results;
    };
    std::vector<Ahead> m_ahead; // dropped at every change
    const Ahead *keptAhead(QChar text, const Family &shown, int perGroup) const;
    Results searchNow(QStringView text, const Family &shown, int perGroup);
};

// What a group is called where results are shown; shown is the family on show.
QString groupTitle(Group group, const Family &shown);
// The name of a group in data written out (JSON).
QString groupKey(Group group);

// The family a command-line name stands for (NT, DT, T7600, SIMPLE; any case), or null.
const Family *familyByName(QStringView name);
// The short name of a family, as the command line takes it.
QString familyName(const Family &family);

} // namespace Search
