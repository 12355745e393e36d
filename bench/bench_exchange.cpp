// Import and the register's printout from the command line.
//   import_csv_10k_ms: 10,000 extension rows from an Excel-style file
//   (Windows-1255, semicolons) read, checked and stored in one transaction,
//   with the process's peak memory (import_csv_10k_rss_mb).
//   print_register_cli_10k_ms: `pbxguide-cli print register --pdf` over 10,000
//   entries, as a whole process, beside LibreOffice Calc converting the same
//   rows from CSV to PDF headless, in the same run; their ratios of wall time,
//   of processor time and of peak memory (each process with its children).
//   Processor time tells the two apart on a loaded machine, where wall time
//   mostly measures the wait for a core. Without LibreOffice the comparison
//   is skipped with a message.

#include "PeakMemory.h"
#include "domain/exchange/Encoding.h"
#include "domain/exchange/Import.h"
#include "storage/ImportWrite.h"
#include "support/TestFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QUrl>

#include <cstdio>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>

extern char **environ;

namespace {

constexpr int Rows = 10000;

// Hebrew rows as an office's list has them: number;name;department.
QString rows(QChar separator)
{
    const QStringList first{"דוד", "רות", "משה", "יעל", "אבי", "נועה", "יוסי", "מיכל", "שרה", "דן"};
    const QStringList last{"כהן", "לוי", "מזרחי", "פרץ", "ביטון", "אברהם", "פרידמן", "שפירא"};
    const QStringList departments{"מכירות", "הנהלה", "מחסן", "שירות לקוחות", "הנהלת חשבונות", "רכש", "אבטחה"};
    QString text = QStringLiteral("שלוחה%1שם%1מחלקה\r\n").arg(separator);
    for (int i = 0; i < Rows; ++i) {
        text += QStringLiteral("%1%5%2 %3 %1%5%4\r\n")
                    .arg(1000 + i)
                    .arg(first.at(i % first.size()), last.at(i % last.size()),
                         departments.at(i % departments.size()))
                    .arg(separator);
    }
    return text;
}

struct Process {
    double ms = -1;
    double cpuMs = -1; // user and system
    double rssMb = -1;
    int status = -1;
};

// Runs a program to its end: its wall time, its processor time and its peak
// memory, its children included.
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
    // Its talk would mix with the figures.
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
    const auto ms = [](const timeval &t) { return double(t.tv_sec) * 1e3 + double(t.tv_usec) / 1e3; };
    result.cpuMs = ms(usage.ru_utime) + ms(usage.ru_stime);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir scratch;

    // Import.
    {
        TestFolder folder;
        auto store = folder.openStore();
        const QString path = scratch.filePath(QStringLiteral("extensions.csv"));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly)
            || file.write(*Exchange::encode(rows(QLatin1Char(';')), Exchange::Encoding::Windows1255)) < 0)
            qFatal("cannot write the benchmark's file");
        file.close();

        QElapsedTimer timer;
        timer.start();
        file.open(QIODevice::ReadOnly);
        QString error;
        std::optional<Exchange::ImportFile> read =
            Exchange::readImportFile(file.readAll(), Exchange::ImportTarget::Extensions, {}, &error);
        Exchange::ImportPlan plan;
        if (!read
            || !ImportWrite::plan(*store, Exchange::ImportTarget::Extensions, std::move(read->rows),
                                  read->columns, Exchange::OnDuplicate::Skip, &plan, &error)
            || !ImportWrite::apply(*store, plan, &error))
            qFatal("import failed: %s", qPrintable(error));
        const double elapsed = double(timer.nsecsElapsed()) / 1e6;
        QList<RegisterEntry> stored;
        store->registers().entries(RegisterKind::Extensions, &stored);
        if (stored.size() != Rows || read->table.encoding != Exchange::Encoding::Windows1255
            || stored.last().name != QStringLiteral("דן שפירא 10999"))
            qFatal("the import did not store what the file holds (%d rows)", int(stored.size()));
        std::printf("BENCH import_csv_10k_ms %.1f ms\n", elapsed);
        std::printf("BENCH import_csv_10k_rss_mb %.1f MB\n", peakRssMb());
    }

    // The printout from the command line, beside LibreOffice.
    TestFolder folder;
    {
        auto store = folder.openStore();
        QList<RegisterEntry> entries;
        for (int i = 0; i < Rows; ++i)
            entries.append({NoEntry, QString::number(1000 + i), QStringLiteral("כהן ישראל %1").arg(i),
                            QStringLiteral("מחלקה %1").arg(i % 40)});
        if (!store->registers().writeAll(RegisterKind::Extensions, &entries))
            qFatal("cannot fill the benchmark's register");
    }
    const QString ours = scratch.filePath(QStringLiteral("register.pdf"));
    const Process cli = run(
        {QStringLiteral(PBXGUIDE_CLI_PATH), "print", "register", "--pdf", ours, "--db", folder.dataFile()});
    if (cli.status != 0 || !QFile::exists(ours))
        qFatal("pbxguide-cli print register failed");
    std::printf("BENCH print_register_cli_10k_ms %.1f ms\n", cli.ms);
    std::printf("BENCH print_register_cli_10k_cpu_ms %.1f ms\n", cli.cpuMs);
    std::printf("BENCH print_register_cli_10k_rss_mb %.1f MB\n", cli.rssMb);

    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::fprintf(stderr,
                     "bench_exchange: LibreOffice (soffice) is not installed; the comparison is skipped\n");
        std::printf("BENCH-SKIPPED print_vs_libreoffice_time_ratio no LibreOffice\n");
        std::printf("BENCH-SKIPPED print_vs_libreoffice_cpu_ratio no LibreOffice\n");
        std::printf("BENCH-SKIPPED print_vs_libreoffice_rss_ratio no LibreOffice\n");
        return 0;
    }
    QFile csv(scratch.filePath(QStringLiteral("list.csv")));
    if (!csv.open(QIODevice::WriteOnly) || csv.write(rows(QLatin1Char(',')).toUtf8()) < 0)
        qFatal("cannot write the CSV for LibreOffice");
    csv.close();
    // A profile of its own, made before the measured run as a user's would be.
    const QString profile = QUrl::fromLocalFile(scratch.filePath(QStringLiteral("lo-profile"))).toString();
    const QStringList convert{soffice,        "-env:UserInstallation=" + profile,
                              "--headless",   "--norestore",
                              "--convert-to", "pdf",
                              "--outdir",     scratch.path(),
                              csv.fileName()};
    run(convert);
    QFile::remove(scratch.filePath(QStringLiteral("list.pdf")));
    const Process office = run(convert);
    if (office.status != 0 || !QFile::exists(scratch.filePath(QStringLiteral("list.pdf")))) {
        std::fprintf(stderr,
                     "bench_exchange: LibreOffice did not convert the list; the comparison is skipped\n");
        std::printf("BENCH-SKIPPED print_vs_libreoffice_time_ratio LibreOffice failed\n");
        std::printf("BENCH-SKIPPED print_vs_libreoffice_cpu_ratio LibreOffice failed\n");
        std::printf("BENCH-SKIPPED print_vs_libreoffice_rss_ratio LibreOffice failed\n");
        return 0;
    }
    std::printf("BENCH libreoffice_csv_pdf_10k_ms %.1f ms\n", office.ms);
    std::printf("BENCH libreoffice_csv_pdf_10k_cpu_ms %.1f ms\n", office.cpuMs);
    std::printf("BENCH libreoffice_csv_pdf_10k_rss_mb %.1f MB\n", office.rssMb);
    std::printf("BENCH print_vs_libreoffice_time_ratio %.3f ratio\n", cli.ms / office.ms);
    std::printf("BENCH print_vs_libreoffice_cpu_ratio %.3f ratio\n", cli.cpuMs / office.cpuMs);
    std::printf("BENCH print_vs_libreoffice_rss_ratio %.3f ratio\n", cli.rssMb / office.rssMb);
    return 0;
}
