// Large imports from the command line, each a whole process:
//   import_vcard_100k_ms: the shared corpus's vCard files repeated to 100,000
//   contacts (each made distinct by a note), `pbxguide-cli import phonebook`;
//   import_csv_1m_ms: a 1,000,000-row register CSV, `pbxguide-cli import
//   register`; each with the process's peak memory (…_rss_mb).

#include "domain/exchange/VCard.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

struct Process {
    double ms = -1;
    double rssMb = -1;
    int status = -1;
};

// Runs a program to its end, quiet: its wall time and peak memory.
Process run(const QStringList &command)
{
    QList<QByteArray> args;
    for (const QString &arg : command)
        args.append(QFile::encodeName(arg));
    std::vector<char *> argv;
    for (QByteArray &arg : args)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    Process result;
    QElapsedTimer timer;
    timer.start();
    posix_spawn_file_actions_t quiet;
    posix_spawn_file_actions_init(&quiet);
    posix_spawn_file_actions_addopen(&quiet, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&quiet, 2, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int spawned = posix_spawnp(&pid, argv[0], &quiet, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&quiet);
    if (spawned != 0)
        return result;
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid)
        return result;
    result.ms = double(timer.nsecsElapsed()) / 1e6;
    result.rssMb = double(usage.ru_maxrss) / 1024.0;
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;
    const QString cli = QStringLiteral(PBXGUIDE_CLI_PATH);

    {
        // The corpus's cards in UTF-8, one after another, until 100,000.
        QList<QByteArray> cards;
        const QDir corpus(QStringLiteral(PBX_CORPUS "/contacts"));
        for (const QString &name : corpus.entryList({"*.vcf"}, QDir::Files, QDir::Name)) {
            QFile file(corpus.filePath(name));
            if (!file.open(QIODevice::ReadOnly))
                qFatal("cannot read %s", qPrintable(file.fileName()));
            const QByteArray bytes = file.readAll();
            if (bytes.contains('\0'))
                continue; // UTF-16: it would not join the others
            qsizetype from = 0;
            while ((from = bytes.indexOf("BEGIN:VCARD", from)) >= 0) {
                const qsizetype end = bytes.indexOf("END:VCARD", from);
                if (end < 0)
                    break;
                cards.append(bytes.mid(from, end - from));
                from = end;
            }
        }
        if (cards.isEmpty())
            qFatal("no vCards in %s", qPrintable(corpus.path()));
        // Written as made: a child's peak memory as the kernel counts it
        // starts from this process's own (posix_spawn shares it until exec),
        // so this process never holds the whole file.
        const QString path = scratch.filePath(QStringLiteral("contacts.vcf"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark's vCard file");
        for (int i = 0; i < 100000; ++i) {
            // The distinct note comes first: a long note is shortened at its end.
            const QByteArray &card = cards.at(i % cards.size());
            const qsizetype firstLine = card.indexOf('\n') + 1;
            const QByteArray written = card.left(firstLine) + "NOTE:" + QByteArray::number(i) + "\r\n"
                                       + card.mid(firstLine) + "END:VCARD\r\n";
            if (out.write(written) != written.size())
                qFatal("cannot write the benchmark's vCard file");
        }
        out.close();
        TestFolder folder;
        const Process import = run({cli, "import", "phonebook", path, "--db", folder.dataFile()});
        // Counted, not read into this process: the next child would start from its memory.
        const int stored =
            folder.value(QStringLiteral("SELECT count(*) FROM \"%1\"").arg("my_phone")).toInt();
        if (import.status > 1 || stored < 100000)
            qFatal("the vCard import stored %d contacts (status %d)", stored, import.status);
        std::printf("BENCH import_vcard_100k_ms %.1f ms\n", import.ms);
        std::printf("BENCH import_vcard_100k_rss_mb %.1f MB\n", import.rssMb);
    }
    {
        const QString path = scratch.filePath(QStringLiteral("register.csv"));
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly))
            qFatal("cannot write the benchmark's CSV file");
        QByteArray csv = "שלוחה,שם,מחלקה\r\n";
        for (int i = 0; i < 1000000; ++i) {
            csv += QByteArray::number(10000000 + i) + ",כהן ישראל " + QByteArray::number(i % 977) + ",מחלקה "
                   + QByteArray::number(i % 40) + "\r\n";
            if (csv.size() > (1 << 20) || i + 1 == 1000000) {
                if (out.write(csv) != csv.size())
                    qFatal("cannot write the benchmark's CSV file");
                csv.clear();
            }
        }
        out.close();
        TestFolder folder;
        const Process import = run({cli, "import", "register", path, "--db", folder.dataFile()});
        const int stored = folder
                               .value(QStringLiteral("SELECT count(*) FROM \"%1\"")
                                          .arg(DataFile::tableName(RegisterKind::Extensions)))
                               .toInt();
        if (import.status != 0 || stored != 1000000)
            qFatal("the CSV import stored %d rows (status %d)", stored, import.status);
        std::printf("BENCH import_csv_1m_ms %.1f ms\n", import.ms);
        std::printf("BENCH import_csv_1m_rss_mb %.1f MB\n", import.rssMb);
    }
    return 0;
}
