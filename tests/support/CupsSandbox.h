#pragma once

#include <QProcess>
#include <QStringList>
#include <QTemporaryDir>

// A print server of the test's own: a cupsd with its configuration, spool and
// socket in a temporary folder, with cups-pdf queues, and CUPS_SERVER pointing
// this process at it. Start it before the application object exists, so that
// Qt's printing support sees only its queues. Needs root (cups-pdf writes as
// root) and the Debian packages cups and printer-driver-cups-pdf.
class CupsSandbox {
public:
    // queues: the queue names; the first becomes the server's default.
    explicit CupsSandbox(const QStringList &queues);
    ~CupsSandbox();
    CupsSandbox(const CupsSandbox &) = delete;
    CupsSandbox &operator=(const CupsSandbox &) = delete;

    // Empty when the server runs; otherwise why it does not.
    QString failure() const { return m_failure; }

    // The folder where cups-pdf writes the documents of this process's user.
    QString outputFolder() const { return m_output; }
    // The PDF files in the output folder now, each with the moment it was written.
    QStringList outputFiles() const;
    // Waits for a PDF that was not among before to appear complete; its path, or
    // empty after timeoutMs.
    QString waitForNewOutput(const QStringList &before, int timeoutMs = 60000) const;

private:
    bool start(const QStringList &queues);
    bool run(const QString &program, const QStringList &arguments);

    QTemporaryDir m_dir{QStringLiteral("/tmp/pbx-cups-XXXXXX")};
    QProcess m_cupsd;
    QString m_failure;
    QString m_output;
};
