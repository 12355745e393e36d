/*
 * Runs a private cupsd for the print tests and watches what cups-pdf prints through it. The
 * constructor calls start, which checks for root and the needed files, prepares folders under a
 * temporary directory, writes cupsd.conf and cups-files.conf there, starts cupsd on a socket in
 * that folder, points CUPS_SERVER at it and adds cups-pdf queues with lpadmin. A failed step
 * stores its reason in m_failure and ends start; the constructor then kills cupsd, and the
 * destructor stops one still running. Afterwards outputFiles and waitForNewOutput watch the
 * cups-pdf output folder for finished PDFs.
 */
#include "support/CupsSandbox.h"

#include "support/PdfText.h"

#include <QDateTime>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>
#include <QThread>

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

constexpr const char *Cupsd = "/usr/sbin/cupsd";
constexpr const char *Ppd = "/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd";
constexpr const char *CupsPdfConfig = "/etc/cups/cups-pdf.conf";

// True only when the file opens and the whole UTF-8 encoding of text is written.
bool writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate)
           && file.write(text.toUtf8()) == text.toUtf8().size();
}

// cups-pdf's output folder for this user: its "Out" setting with ${HOME} put in.
QString cupsPdfOutput()
{
    // Used when the configuration cannot be read or has no Out line; when several lines match, the
    // last one wins.
    QString out = QStringLiteral("${HOME}/PDF");
    QFile config(QString::fromLatin1(CupsPdfConfig));
    if (config.open(QIODevice::ReadOnly)) {
        for (const QString &line : QString::fromUtf8(config.readAll()).split(QLatin1Char('\n'))) {
            const QRegularExpressionMatch match =
                QRegularExpression(QStringLiteral("^\\s*Out\\s+(\\S+)")).match(line);
            if (match.hasMatch())
                out = match.captured(1);
        }
    }
    // getpwuid may return null, and then /root takes the place of ${HOME}.
    const passwd *user = getpwuid(getuid());
    return out.replace(QStringLiteral("${HOME}"), QString::fromLocal8Bit(user ? user->pw_dir : "/root"));
}

} // namespace

CupsSandbox::CupsSandbox(const QStringList &queues)
{
    // cupsd may already be running when a later step fails, so it is killed rather than left
    // serving a half-built setup.
    if (!start(queues))
        m_cupsd.kill();
}

CupsSandbox::~CupsSandbox()
{
    if (m_cupsd.state() != QProcess::NotRunning) {
        // cupsd is first asked to exit and killed only after five seconds, then waited for again
        // so it has ended before the members, among them the temporary folder, are destroyed.
        m_cupsd.terminate();
        if (!m_cupsd.waitForFinished(5000))
            m_cupsd.kill();
        m_cupsd.waitForFinished(5000);
    }
}

bool CupsSandbox::run(const QString &program, const QStringList &arguments)
{
    QProcess process;
    process.start(program, arguments);
    // A run fails on a 30-second timeout, a crash or a non-zero exit; the command, its standard
    // error and Qt's error text become the reason.
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        m_failure = QStringLiteral("%1 %2 failed: %3%4")
                        .arg(program, arguments.join(u' '),
                             QString::fromLocal8Bit(process.readAllStandardError()), process.errorString());
        return false;
    }
    return true;
}

bool CupsSandbox::start(const QStringList &queues)
{
    if (geteuid() != 0) {
        m_failure = QStringLiteral("the print queue tests need root: cups-pdf writes its documents as root");
        return false;
    }
    // Every file needed is checked before anything is created, so a missing package yields one
    // clear reason.
    for (const char *needed : {Cupsd, Ppd, "/usr/lib/cups/backend/cups-pdf", "/usr/sbin/lpadmin"}) {
        if (!QFileInfo::exists(QString::fromLatin1(needed))) {
            m_failure = QStringLiteral("%1 is missing: install the Debian packages cups and "
                                       "printer-driver-cups-pdf (scripts/setup does)")
                            .arg(QString::fromLatin1(needed));
            return false;
        }
    }
    if (!m_dir.isValid()) {
        m_failure = QStringLiteral("no temporary folder for the print server");
        return false;
    }

    // cupsd refuses to run its filters as root: they run as lp, which must reach the folders.
    const group *lp = getgrnam("lp");
    const passwd *lpUser = getpwnam("lp");
    if (!lp || !lpUser) {
        m_failure = QStringLiteral("the system has no user and group lp (the cups package makes them)");
        return false;
    }
    const QString root = m_dir.path();
    // Each folder belongs to root with group lp and mode 0775, so the lp user the filters run as
    // can write there.
    for (const char *sub : {"conf", "spool", "cache", "state", "log", "tmp"}) {
        const QString path = root + QLatin1Char('/') + QLatin1String(sub);
        QDir().mkpath(path);
        if (chown(QFile::encodeName(path).constData(), 0, lp->gr_gid) != 0
            || chmod(QFile::encodeName(path).constData(), 0775) != 0) {
            m_failure = QStringLiteral("cannot prepare %1").arg(path);
            return false;
        }
    }
    // The temporary folder itself gets 0755 so that lp can pass through it to the folders inside.
    chmod(QFile::encodeName(root).constData(), 0755);

    const QString socket = root + QStringLiteral("/cups.sock");
    const QString cupsdConf = root + QStringLiteral("/conf/cupsd.conf");
    const QString filesConf = root + QStringLiteral("/conf/cups-files.conf");
    // cupsd listens only on the socket in the temporary folder and allows all requests;
    // cups-files.conf puts every path under that folder and runs the filters as lp.
    const bool written =
        writeFile(cupsdConf,
                  QStringLiteral("Listen %1\nLogLevel warn\nWebInterface No\nBrowsing No\n"
                                 "<Location />\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Location /admin>\n  Order allow,deny\n  Allow all\n</Location>\n"
                                 "<Policy default>\n  <Limit All>\n    Order deny,allow\n  </Limit>\n"
                                 "</Policy>\n")
                      .arg(socket))
        && writeFile(filesConf,
                     QStringLiteral("ServerRoot %1/conf\nRequestRoot %1/spool\nCacheDir %1/cache\n"
                                    "StateDir %1/state\nTempDir %1/tmp\nAccessLog %1/log/access_log\n"
                                    "ErrorLog %1/log/error_log\nPageLog %1/log/page_log\n"
                                    "User lp\nGroup lp\nSystemGroup root\nSandboxing Relaxed\n")
                         .arg(root));
    if (!written) {
        m_failure = QStringLiteral("cannot write the print server's configuration");
        return false;
    }

    m_cupsd.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // -f keeps cupsd in the foreground, so this QProcess owns it until the destructor; -c and -s
    // name the two configuration files.
    m_cupsd.start(QString::fromLatin1(Cupsd),
                  {QStringLiteral("-f"), QStringLiteral("-c"), cupsdConf, QStringLiteral("-s"), filesConf});
    if (!m_cupsd.waitForStarted(10000)) {
        m_failure = QStringLiteral("cupsd does not start: %1").arg(m_cupsd.errorString());
        return false;
    }
    const QDeadlineTimer deadline(20000);
    // Polls every 50 ms until the socket appears, 20 seconds pass or cupsd exits; if the socket
    // never appears, cupsd's error log becomes the reason.
    while (!QFileInfo::exists(socket) && !deadline.hasExpired() && m_cupsd.state() == QProcess::Running)
        QThread::msleep(50);
    if (!QFileInfo::exists(socket)) {
        QFile log(root + QStringLiteral("/log/error_log"));
        log.open(QIODevice::ReadOnly);
        m_failure =
            QStringLiteral("cupsd did not open its socket: %1").arg(QString::fromLocal8Bit(log.readAll()));
        return false;
    }

    // Set before lpadmin runs, so it and later printing in this process reach this server and not
    // the system's.
    qputenv("CUPS_SERVER", QFile::encodeName(socket));
    for (const QString &queue : queues) {
        // Each queue sends jobs to the cups-pdf backend with its PPD, and -E enables it and lets
        // it accept jobs.
        if (!run(QStringLiteral("/usr/sbin/lpadmin"),
                 {QStringLiteral("-p"), queue, QStringLiteral("-v"), QStringLiteral("cups-pdf:/"),
                  QStringLiteral("-P"), QString::fromLatin1(Ppd), QStringLiteral("-E")}))
            return false;
    }
    // With no queues, no default is set.
    if (!queues.isEmpty()
        && !run(QStringLiteral("/usr/sbin/lpadmin"), {QStringLiteral("-d"), queues.first()}))
        return false;

    m_output = cupsPdfOutput();
    return true;
}

QStringList CupsSandbox::outputFiles() const
{
    // A file by its name and the moment it was written: a fresh print server
    // numbers its jobs from 1 again, and cups-pdf then writes over a document
    // of the same name left by an earlier run.
    QStringList files;
    // Each item is the path, a tab and the modification time in milliseconds, so a file rewritten
    // under the same name no longer matches its earlier item.
    for (const QFileInfo &info : QDir(m_output).entryInfoList({QStringLiteral("*.pdf")}, QDir::Files))
        files << info.absoluteFilePath() + u'\t' + QString::number(info.lastModified().toMSecsSinceEpoch());
    return files;
}

QString CupsSandbox::waitForNewOutput(const QStringList &before, int timeoutMs) const
{
    const QDeadlineTimer deadline(timeoutMs);
    // Rescans every 200 ms; an unseen item counts only once pdfPageCount finds at least one page
    // in its file.
    while (!deadline.hasExpired()) {
        for (const QString &written : outputFiles()) {
            const QString file = written.section(u'\t', 0, 0);
            // cups-pdf writes the file in place: it is done when it reads as a PDF.
            if (!before.contains(written) && pdfPageCount(file) > 0)
                return file;
        }
        QThread::msleep(200);
    }
    // Empty when timeoutMs passes without a finished new document.
    return QString();
}
