// Writes to a data file the way the program does, over and over, until it is
// killed: the 36 feature codes in one save, and register entries added as the
// add dialog adds them. tst_fault_crash kills it at random moments.
//
// Usage: fault_writer <data file>
// Prints "ready" once the file is open, then one line per finished write:
// "codes <generation>", "added <number>" or "removed <number>".

#include "domain/FeatureCodes.h"
#include "storage/DataFile.h"
#include "storage/Settings.h"

#include <QString>

#include <cstdio>

namespace {

// Entries kept in the register: beyond that the oldest is removed again, so
// the duplicate check of an add stays as short as the register is.
constexpr int RegisterSize = 40;

void say(const char *what, long long value)
{
    std::printf("%s %lld\n", what, value);
    std::fflush(stdout);
}

// Every code of generation g reads "<g>*<slot>", at most six characters.
FeatureCodeList codesOfGeneration(long long generation)
{
    FeatureCodeList codes;
    for (int slot = 0; slot < FeatureCodeCount; ++slot)
        codes[slot] = QStringLiteral("%1*%2").arg(generation % 1000).arg(slot);
    return codes;
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fault_writer <data file>\n");
        return 2;
    }
    QString error;
    auto file = DataFile::open(QString::fromLocal8Bit(argv[1]),
                               QString::fromLatin1(Settings::DefaultDatabasePassword), &error);
    if (!file) {
        std::fprintf(stderr, "fault_writer: %s\n", qPrintable(error));
        return 1;
    }
    RegisterStore &stations = file->registers();

    // Carry on from what the last run left.
    long long generation = 0;
    long long number = 0;
    {
        FeatureCodeList codes;
        if (file->codes().readCodes(&codes))
            generation = codes[0].section(u'*', 0, 0).toLongLong();
        QList<RegisterEntry> entries;
        if (stations.entries(RegisterKind::Extensions, &entries)) {
            for (const RegisterEntry &entry : entries)
                number = qMax(number, entry.number.toLongLong());
        }
    }
    say("ready", 0);

    for (long long round = 0;; ++round) {
        if (round % 2 == 0) {
            ++generation;
            const FeatureCodeList seen = file->codes().codesForEditor();
            if (file->codes().saveCodes(seen, codesOfGeneration(generation), &error) != ChangeResult::Done) {
                std::fprintf(stderr, "fault_writer: save: %s\n", qPrintable(error));
                return 1;
            }
            say("codes", generation);
            continue;
        }
        // An add as the register's add dialog makes it: the duplicate check
        // and the insert in one write.
        ++number;
        const QString text = QString::number(number);
        const RegisterEntry entry{NoEntry, text, QStringLiteral("name of %1").arg(text),
                                  QStringLiteral("group of %1").arg(text)};
        if (stations.add(RegisterKind::Extensions, entry, nullptr, &error)
            != RegisterStore::AddResult::Added) {
            std::fprintf(stderr, "fault_writer: add %s: %s\n", qPrintable(text), qPrintable(error));
            return 1;
        }
        say("added", number);

        QList<RegisterEntry> entries;
        if (stations.entries(RegisterKind::Extensions, &entries, &error) && entries.size() > RegisterSize) {
            if (stations.remove(RegisterKind::Extensions, entries.first(), &error) != ChangeResult::Done) {
                std::fprintf(stderr, "fault_writer: remove: %s\n", qPrintable(error));
                return 1;
            }
            say("removed", entries.first().number.toLongLong());
        }
    }
}
